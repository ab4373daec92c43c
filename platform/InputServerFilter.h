// Host stand-in: the base class of an Input Server filter add-on, laid out as
// the platform lays it out (a vtable pointer, then four reserved words), so
// that what a subclass adds lands where it lands on the platform.
#ifndef _INPUT_SERVER_FILTER_H
#define _INPUT_SERVER_FILTER_H

#include <MessageFilter.h>
#include <SupportDefs.h>

class BList;
class BMessage;
class BRegion;

// The host calls the add-on's exported instantiate_input_filter() to get one
// of these, owns it from then on, calls Filter() once per input message and
// finally deletes it through the virtual destructor. The order of the virtual
// slots is the platform's and must not change.
class BInputServerFilter
{
  public:
    BInputServerFilter();
    virtual ~BInputServerFilter();

    // B_OK when the filter is usable; the stand-in's own answer is B_OK.
    virtual status_t InitCheck();

    // May change the message in place; the stand-in's own answer passes the
    // message on untouched.
    virtual filter_result Filter(BMessage* message, BList* outList);

    // The screen's region; the stand-in has no screen and answers B_ERROR.
    status_t GetScreenRegion(BRegion* region) const;

  private:
    virtual void _ReservedInputServerFilter1();
    virtual void _ReservedInputServerFilter2();
    virtual void _ReservedInputServerFilter3();
    virtual void _ReservedInputServerFilter4();

    [[maybe_unused]] uint32 _reserved[4]; // the platform's, never read here
};

#endif // _INPUT_SERVER_FILTER_H
