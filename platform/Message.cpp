/*
 * Keeps a message's fields in a vector searched linearly by name; adding refuses duplicates, so
 * the first match is the sole one, and reading and replacing share one name and type check.
 */
#include <Message.h>

#include <cstring>

BMessage::BMessage(uint32 what) : what(what) {}

BMessage::~BMessage() = default;

status_t BMessage::AddFloat(const char* name, float value)
{
    // A null name becomes "" here, since std::string must not be built from null; Add still sees
    // the original pointer and refuses it.
    Field field{name ? name : "", Type::Float, {}};
    field.value.f = value;
    return Add(name, field);
}

status_t BMessage::AddInt32(const char* name, int32 value)
{
    Field field{name ? name : "", Type::Int32, {}};
    field.value.i = value;
    return Add(name, field);
}

status_t BMessage::Add(const char* name, const Field& field)
{
    if (name == nullptr || IndexOf(name) >= 0)
        return B_BAD_VALUE;
    fFields.push_back(field);
    return B_OK;
}

// Compares the C strings directly, so that a lookup on the input path builds
// no temporary string.
int32 BMessage::IndexOf(const char* name) const
{
    for (size_t i = 0; i < fFields.size(); i++) {
        if (std::strcmp(fFields[i].name.c_str(), name) == 0)
            return static_cast<int32>(i);
    }
    return -1;
}

// On B_OK, *index is a valid position in fFields. The type is checked because the value is a
// union: an int32 field must not be read or overwritten as a float.
status_t BMessage::CheckFloatField(const char* name, int32* index) const
{
    if (name == nullptr)
        return B_BAD_VALUE;
    *index = IndexOf(name);
    if (*index < 0)
        return B_ERROR;
    return fFields[*index].type == Type::Float ? B_OK : B_BAD_VALUE;
}

status_t BMessage::FindFloat(const char* name, float* value) const
{
    int32 index = -1;
    // A null value is rejected before the lookup, so the write below is reached only with a usable
    // pointer.
    const status_t status = value == nullptr ? B_BAD_VALUE : CheckFloatField(name, &index);
    if (status == B_OK)
        *value = fFields[index].value.f;
    return status;
}

status_t BMessage::ReplaceFloat(const char* name, float value)
{
    int32 index = -1;
    const status_t status = CheckFloatField(name, &index);
    if (status == B_OK)
        fFields[index].value.f = value;
    return status;
}
