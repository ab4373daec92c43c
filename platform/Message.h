// Host stand-in: a message with a code and named, typed fields. Like the
// platform's, it has a vtable, so that `what` does not sit at offset 0.
#ifndef _MESSAGE_H
#define _MESSAGE_H

#include <SupportDefs.h>

#include <string>
#include <vector>

class BMessage
{
  public:
    explicit BMessage(uint32 what = 0);
    virtual ~BMessage();

    // B_OK with *value set when a float field of that name exists; B_ERROR
    // when there is no such field, B_BAD_VALUE when the field holds another
    // type or an argument is null. *value is untouched on failure.
    status_t FindFloat(const char* name, float* value) const;

    // Overwrites an existing float field: B_OK, or the codes of FindFloat.
    // Never allocates, so a filter may call it on the input path.
    status_t ReplaceFloat(const char* name, float value);

    uint32 what;

  protected:
    // Filling a message is the host's business, not the add-on's: a host
    // makes these public in a subclass. Each appends a field: B_OK, or
    // B_BAD_VALUE when a field of that name exists already (the stand-in
    // keeps one value per name) or the name is null.
    status_t AddFloat(const char* name, float value);
    status_t AddInt32(const char* name, int32 value);

  private:
    enum class Type
    {
        Float,
        Int32
    };
    struct Field
    {
        std::string name;
        Type type;
        union
        {
            float f;
            int32 i;
        } value;
    };

    status_t Add(const char* name, const Field& field);
    int32 IndexOf(const char* name) const; // -1 when absent
    status_t CheckFloatField(const char* name, int32* index) const;

    std::vector<Field> fFields;
};

#endif // _MESSAGE_H
