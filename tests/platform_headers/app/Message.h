/*
 * Declares a message that carries a what code and float fields, which are found or replaced by
 * name, with or without an index, each call returning a status_t.
 */
#ifndef _MESSAGE_H
#define _MESSAGE_H

#include <AppDefs.h>
#include <SupportDefs.h>

class BMessage
{
  public:
    BMessage();
    BMessage(uint32 what);
    virtual ~BMessage();

    status_t FindFloat(const char* name, float* value) const;
    status_t FindFloat(const char* name, int32 index, float* value) const;
    status_t ReplaceFloat(const char* name, float value);
    status_t ReplaceFloat(const char* name, int32 index, float value);

    uint32 what;

  private:
    void* fHeader;
    void* fFields;
    uint32 _reserved[8];
};

#endif
