/* The text format: words cut out in place and gathered into a tree. */
#include "settings/settings_internal.h"

#include <stdlib.h>
#include <string.h>

/* Scanner modes: which word of a parameter is wanted. */
enum
{
    WORD_NAME = 0,
    WORD_FIRST_VALUE = 1,
    WORD_LATER_VALUE = 2
};

/* Scanner results besides a negative status. */
enum
{
    WORD_LAST = 0, /* a word, and no further word on its line */
    WORD_MORE = 1, /* a word, and another follows on the same line */
    WORD_NONE = 2  /* no word: the cursor stands on "}" or the end of the text */
};

/* isspace() of the POSIX locale, whatever locale the host runs in. */
static bool is_space(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

/* What the scan before a word skips, by character, one bit for each way of
 * scanning: across line ends (for a name), within the line (for a value), and
 * the "=" before a first value. */
enum
{
    SKIPPED_ACROSS_LINES = 1,
    SKIPPED_IN_LINE = 2,
    SKIPPED_BEFORE_FIRST_VALUE = 4
};

static const unsigned char skipped[256] = {
    [' '] = SKIPPED_ACROSS_LINES | SKIPPED_IN_LINE,
    ['\t'] = SKIPPED_ACROSS_LINES | SKIPPED_IN_LINE,
    ['\n'] = SKIPPED_ACROSS_LINES,
    ['\v'] = SKIPPED_ACROSS_LINES,
    ['\f'] = SKIPPED_ACROSS_LINES,
    ['\r'] = SKIPPED_ACROSS_LINES,
    [';'] = SKIPPED_ACROSS_LINES,
    ['#'] = SKIPPED_ACROSS_LINES,
    ['='] = SKIPPED_BEFORE_FIRST_VALUE,
};

static char* skip_to_word(char* p, int32 mode, bool allow_line_break)
{
    const unsigned char skips = (allow_line_break ? SKIPPED_ACROSS_LINES : SKIPPED_IN_LINE) |
                                (mode == WORD_FIRST_VALUE ? SKIPPED_BEFORE_FIRST_VALUE : 0);
    /* The NUL ending the text is never skipped: its entry is 0. */
    while ((skipped[(unsigned char)*p] & skips) != 0) {
        if (*p++ == '#') {
            /* A comment runs to the line feed, which goes with it. */
            p += strcspn(p, "\n");
            if (*p == '\n')
                p++;
        }
    }
    return p;
}

/* What ends a word, by character, one bit for each kind of word. A NUL and a
 * backslash stop every kind, so that the word loop tests one table entry per
 * character and sorts out the rare stops afterwards. */
enum
{
    ENDS_NAME = 1, /* and a first value */
    ENDS_LATER_VALUE = 2,
    ENDS_APOSTROPHE_QUOTED = 4,
    ENDS_DOUBLE_QUOTED = 8,
    ENDS_UNQUOTED = ENDS_NAME | ENDS_LATER_VALUE,
    STOPS_EVERY_WORD = 15
};

static const unsigned char word_stops[256] = {
    ['\0'] = STOPS_EVERY_WORD, ['\\'] = STOPS_EVERY_WORD,       [' '] = ENDS_UNQUOTED,
    ['\t'] = ENDS_UNQUOTED,    ['\n'] = ENDS_UNQUOTED,          ['\v'] = ENDS_UNQUOTED,
    ['\f'] = ENDS_UNQUOTED,    ['\r'] = ENDS_UNQUOTED,          [';'] = ENDS_UNQUOTED,
    ['='] = ENDS_NAME,         ['\''] = ENDS_APOSTROPHE_QUOTED, ['"'] = ENDS_DOUBLE_QUOTED,
};

static unsigned char word_kind(char quote, int32 mode)
{
    if (quote == '\'')
        return ENDS_APOSTROPHE_QUOTED;
    if (quote == '"')
        return ENDS_DOUBLE_QUOTED;
    return mode == WORD_LATER_VALUE ? ENDS_LATER_VALUE : ENDS_NAME;
}

/* Drops each escaping backslash, keeping the character after it. The text
 * between escapes moves in whole runs: a character-by-character copy would
 * chain every step on the byte just read. */
static void unescape(char* word)
{
    char* out = strchr(word, '\\');
    if (out == NULL)
        return;
    const char* in = out;
    for (;;) {
        in++; /* past the backslash, onto the character it escapes */
        const char* next = strchr(in + 1, '\\');
        const size_t run = next != NULL ? (size_t)(next - in) : strlen(in);
        memmove(out, in, run);
        out += run;
        if (next == NULL)
            break;
        in = next;
    }
    *out = '\0';
}

/*
 * Isolates one word at *cursor: skips what comes before it, stores its start
 * in *start, terminates it with a NUL and unescapes it, then looks ahead to
 * tell whether another word follows on the same line. Returns a WORD_ result
 * with the cursor on what comes next, or B_BAD_VALUE with the cursor on the
 * opening quote of a word never closed or on a backslash that ends the text.
 */
static int32 scan_settings_word(char** cursor, char** start, int32 mode, bool allow_line_break)
{
    char* p = skip_to_word(*cursor, mode, allow_line_break);
    if (*p == '}' || *p == '\0') {
        *cursor = p;
        return WORD_NONE;
    }

    char quote = '\0';
    if (*p == '"' || *p == '\'')
        quote = *p++;
    char* word = p;
    *start = word;

    const unsigned char kind = word_kind(quote, mode);
    int32 escapes = 0;
    bool dangling_backslash = false;
    for (;;) {
        while ((word_stops[(unsigned char)*p] & kind) == 0)
            p++;
        if (*p != '\\')
            break; /* the end of the word, or of the text */
        escapes++;
        dangling_backslash = *++p == '\0';
        if (dangling_backslash)
            break;
        p++; /* the escaped character is taken whatever it is */
    }
    if (quote != '\0' && *p != quote) {
        *cursor = word - 1;
        return B_BAD_VALUE;
    }
    if (dangling_backslash) {
        *cursor = p - 1;
        return B_BAD_VALUE;
    }

    const char end = *p;
    bool line_ended = end == '\n' || end == ';' || end == '\0';
    *p = '\0';
    if (escapes > 0)
        unescape(word);
    if (end == '\0') {
        *cursor = p;
        return WORD_LAST;
    }

    /* Looks ahead from the word's end, leaving the cursor on the character
     * that decides. */
    int32 result = WORD_LAST;
    for (;;) {
        const char c = *++p;
        if (c == '\0' || c == '{' || c == '}' || c == '#')
            break;
        if (c == '\n' || c == ';') {
            if (line_ended)
                break;
            line_ended = true;
        } else if (!is_space(c)) {
            result = line_ended ? WORD_LAST : WORD_MORE;
            break;
        }
    }
    *cursor = p;
    return result;
}

/* Arrays grow by one element at a time: files are small, and a pointer into
 * an array stays valid only until the next addition to it. */
static bool append_value(settings_parameter* parameter, char* value)
{
    char** grown = realloc(parameter->values, ((size_t)parameter->value_count + 1) * sizeof *grown);
    if (grown == NULL)
        return false;
    grown[parameter->value_count++] = value;
    parameter->values = grown;
    return true;
}

static bool append_parameter(settings_parameter** array, int32* count,
                             const settings_parameter* parameter)
{
    settings_parameter* grown = realloc(*array, ((size_t)*count + 1) * sizeof *grown);
    if (grown == NULL)
        return false;
    grown[(*count)++] = *parameter;
    *array = grown;
    return true;
}

/* Reads one parameter's name and values into *parameter. Returns the last
 * scan's result; the values array is the caller's to keep or free. */
static int32 read_name_and_values(char** cursor, settings_parameter* parameter)
{
    int32 r = scan_settings_word(cursor, &parameter->name, WORD_NAME, true);
    while (r == WORD_MORE) {
        char* value = NULL;
        const int32 mode = parameter->value_count == 0 ? WORD_FIRST_VALUE : WORD_LATER_VALUE;
        r = scan_settings_word(cursor, &value, mode, false);
        if (r < 0 || r == WORD_NONE)
            break;
        if (!append_value(parameter, value))
            return B_NO_MEMORY;
    }
    return r;
}

status_t read_parameter_list(settings_parameter** array, int32* count, char** cursor, int32 level)
{
    /* For a block, the cursor stands just past its "{". */
    char* const block_start = *cursor;
    if (level > SETTINGS_MAX_DEPTH) {
        *cursor = block_start - 1;
        return B_LINK_LIMIT;
    }

    for (;;) {
        settings_parameter parameter = {NULL, 0, NULL, 0, NULL};
        const int32 r = read_name_and_values(cursor, &parameter);
        if (r < 0 || r == WORD_NONE) {
            /* A parameter whose first value is cut off by "}" or the end of
             * the text is dropped, values and all. */
            free(parameter.values);
            if (r < 0)
                return r;
        } else {
            if (!append_parameter(array, count, &parameter)) {
                free(parameter.values);
                return B_NO_MEMORY;
            }
            if (**cursor == '{') {
                settings_parameter* added = &(*array)[*count - 1];
                (*cursor)++;
                const status_t status = read_parameter_list(
                    &added->parameters, &added->parameter_count, cursor, level + 1);
                if (status < 0)
                    return status;
            }
        }

        const char c = **cursor;
        if (c == '}' && level > 0) {
            (*cursor)++;
            return B_OK;
        }
        if (c == '\0' && level == 0)
            return B_OK;
        if (c == '\0') {
            *cursor = block_start - 1;
            return B_ERROR;
        }
        if (c == '}')
            return B_ERROR;
    }
}
