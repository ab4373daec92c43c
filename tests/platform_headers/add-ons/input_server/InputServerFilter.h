/*
 * Declares the polymorphic base for input filters: InitCheck reports a status, and Filter takes a
 * message and a list and answers with a filter_result.
 */
#ifndef _INPUTSERVERFILTER_H
#define _INPUTSERVERFILTER_H

#include <MessageFilter.h>
#include <SupportDefs.h>

class BList;
class BMessage;
class BRegion;

class BInputServerFilter
{
  public:
    BInputServerFilter();
    virtual ~BInputServerFilter();

    virtual status_t InitCheck();
    virtual filter_result Filter(BMessage* message, BList* outList);

    status_t GetScreenRegion(BRegion* region) const;

  private:
    /* These virtuals and the array below take up vtable slots and object space, so removing one
       changes the binary layout. */
    virtual void _ReservedInputServerFilter1();
    virtual void _ReservedInputServerFilter2();
    virtual void _ReservedInputServerFilter3();
    virtual void _ReservedInputServerFilter4();

    uint32 _reserved[4];
};

#endif
