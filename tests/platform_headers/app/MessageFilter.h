/*
 * Defines a filter's two answers: B_SKIP_MESSAGE is 0 and B_DISPATCH_MESSAGE is 1.
 */
#ifndef _MESSAGE_FILTER_H
#define _MESSAGE_FILTER_H

#include <SupportDefs.h>

class BHandler;
class BMessage;

enum filter_result
{
    B_SKIP_MESSAGE,
    B_DISPATCH_MESSAGE
};

#endif
