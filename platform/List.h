// Host stand-in: the list a filter may add messages to. Spindrel never
// touches it, so the stand-in only has to name the type.
#ifndef _LIST_H
#define _LIST_H

class BList
{
};

#endif // _LIST_H
