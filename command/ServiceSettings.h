// The settings spindrel daemon runs, as the service keeps them: the file,
// read and reported as check reports it, made Linux's; a copy of the last
// file that could be used, kept in the service's state folder, which runs
// when the file is refused at a start; and the status line that says which
// runs, and why.
#ifndef SPINDREL_SERVICE_SETTINGS_H
#define SPINDREL_SERVICE_SETTINGS_H

#include "command/Console.h"
#include "command/LinuxFile.h"
#include "command/SettingsPath.h"
#include "daemon/Daemon.h"

#include <memory>
#include <string>

// The folder the last good copy is kept in: the unit's StateDirectory,
// which systemd names in $STATE_DIRECTORY, else /var/lib/spindrel.
std::string StateFolder();

class ServiceSettings final : public DaemonSettings
{
  public:
    // Reads the file, telling the journal which settings run and what
    // check would say of them. Throws std::bad_alloc when memory runs out.
    ServiceSettings(Console& journal, SettingsChoice choice, std::string stateFolder);

    const LinuxSettings& Current() const override { return fCurrent->Linux(); }
    std::string BlockText(const DeviceBlock* block) const override;
    const SettingsInUse& InUse() const override { return fInUse; }
    std::string Status() const override { return fStatus; }
    bool Reload(std::string* refusal) override;

    // The copy's name in the state folder.
    static constexpr const char* kLastGoodName = "last-good.settings";

  private:
    // The file's bytes, kept as the last good copy when they differ from it.
    // Keeps the file's bytes as the last good copy; the copy's path, or ""
    // when it could not be written.
    std::string KeepAsLastGood(const LoadedFilter& file);
    void Run(std::unique_ptr<LinuxFile> loaded);
    std::string LastGoodPath() const { return fStateFolder + "/" + kLastGoodName; }
    // "running WHAT; FAULT", the fault left out when there is none.
    void SetStatus(const std::string& running, const std::string& fault);

    Console& fJournal;
    SettingsChoice fChoice;
    std::string fStateFolder;
    // The mice read the old settings until they are given the new ones.
    std::unique_ptr<LinuxFile> fCurrent, fPrevious;
    SettingsInUse fInUse;
    std::string fRunning; // "the last good settings (2026-12-25 10:04)"
    std::string fStatus;
    bool fKeepFailed = false; // said once
};

#endif // SPINDREL_SERVICE_SETTINGS_H
