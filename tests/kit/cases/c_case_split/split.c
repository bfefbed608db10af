/* Case labels split by conditional lines: each group is one decision, and
   the copy, like the original, has no fall-through between its labels. */
#include <errno.h>
#include <stdio.h>

static int kind(int e)
{
    switch (e) {
    case ENOENT: /*@missing*/
#ifdef ENOMEDIUM
    case ENOMEDIUM:
#endif
#ifndef VRN_NEVER_DEFINED
    case ESRCH:
#else
    case EPERM:
#endif
        return 1; /*@r_missing*/
    case EAGAIN: /*@again*/
        return 2; /*@r_again*/
    default: /*@other*/
        return 0; /*@r_other*/
    }
}

int main(void)
{
    int codes[] = {ENOENT, ESRCH, EAGAIN, EINTR, ESRCH};
    int i, sum = 0;
    for (i = 0; i < 5; i++) /*@loop*/
        sum += kind(codes[i]);
    printf("%d\n", sum);
    return 0; /*@r_main*/
}
