// gxargs.h -- the in-place tokenizer GxArguments and the command matcher
// GxCommandNumber.
#ifndef GXARGS_H
#define GXARGS_H

#include "gxprintf.h"

// Splits the writable NUL-terminated text in place into at most maxAc words:
// leading blanks and tabs are skipped, characters that are not
// ASCII-printable at the end are overwritten with NUL, blanks and tabs
// separate words and a word opening with a double quote runs to the next
// double quote. av[0..*ac) receive the words; av[*ac] is set to null when
// *ac < maxAc. GXOK.
GXRESULT GxArguments(int *ac, char **av, int maxAc, char *text);

// Finds the first entry of the null-terminated list that is a prefix of cmd
// (an empty entry matches everything): *cmdNo = its index and GXOK; when no
// entry matches, *cmdNo = 0 and GXERR.
GXRESULT GxCommandNumber(int *cmdNo, const char *cmd, const char *const cmdList[]);

#endif
