// gxargs.cpp -- in-place word splitting of writable texts (GxArguments) and
// matching of a command against a list of command prefixes.
#include "gxargs.h"

#include "gxstring.h"

#include <cstring>

namespace {

using GxStringDetail::IsAsciiPrint;

inline bool IsBlankOrTab(char c)
{
    return c == ' ' || c == '\t';
}

// Takes the next word from *cursor, ending it with a NUL in place, and
// leaves *cursor at the start of the following word; null when no text is
// left.
char *GxStrtok(char **cursor)
{
    char *p = *cursor;
    if (*p == 0) {
        return nullptr;
    }
    char *word = p;
    if (*p == '"') {
        word = ++p;
        while (*p != 0 && *p != '"') {
            ++p;
        }
    } else {
        while (*p != 0 && !IsBlankOrTab(*p)) {
            ++p;
        }
    }
    if (*p != 0) {
        *p++ = 0;
    }
    while (IsBlankOrTab(*p)) {
        ++p;
    }
    *cursor = p;
    return word;
}

} // namespace

GXRESULT GxArguments(int *ac, char **av, int maxAc, char *text)
{
    char *cursor = text;
    while (IsBlankOrTab(*cursor)) {
        ++cursor;
    }
    // Line breaks and other control bytes at the end are cut; the scan never
    // goes before the start of the text (an empty text, a bare line break).
    for (char *end = text + std::strlen(text); end > text && !IsAsciiPrint(end[-1]); --end) {
        end[-1] = 0;
    }
    *ac = 0;
    while (*ac < maxAc) {
        char *word = GxStrtok(&cursor);
        if (word == nullptr) {
            break;
        }
        av[(*ac)++] = word;
    }
    if (*ac < maxAc) {
        av[*ac] = nullptr;
    }
    return GXOK;
}

GXRESULT GxCommandNumber(int *cmdNo, const char *cmd, const char *const cmdList[])
{
    for (int k = 0; cmdList[k] != nullptr; ++k) {
        if (std::strncmp(cmd, cmdList[k], std::strlen(cmdList[k])) == 0) {
            *cmdNo = k;
            return GXOK;
        }
    }
    *cmdNo = 0;
    return GXERR;
}
