// Host stand-in: what a filter answers for each message it is handed.
#ifndef _MESSAGE_FILTER_H
#define _MESSAGE_FILTER_H

enum filter_result
{
    B_SKIP_MESSAGE,
    B_DISPATCH_MESSAGE // pass the (possibly changed) message on
};

#endif // _MESSAGE_FILTER_H
