/*
 * Turns failed steps into exceptions and text; errno 0 adds no strerror text, which would not
 * describe a failure.
 */
#include "daemon/DeviceError.h"

#include <cerrno>
#include <cstring>
#include <new>

std::string DeviceError::Text() const
{
    return error != 0 ? step + ": " + std::strerror(error) : step;
}

bool DeviceError::Gone() const
{
    return error == ENOENT || error == ENODEV;
}

void FailStep(int error, std::string step)
{
    if (error == ENOMEM)
        throw std::bad_alloc();
    throw DeviceError{error, std::move(step)};
}
