// Host stand-in: what a host (the spindrel command, a test) uses to play the
// Input Server's part. Add-on code never includes this.
#ifndef _SPINDREL_STANDIN_HOST_H
#define _SPINDREL_STANDIN_HOST_H

#include <SupportDefs.h>

// Sets what modifiers() answers from now on, for every thread.
void set_modifiers(uint32 state);

#endif // _SPINDREL_STANDIN_HOST_H
