/* A file that begins with a UTF-8 byte order mark and declares the kit's
   vrn_write_counts weak, before a function whose brace stands on the line
   after its head: the mark stays in front of the kit's text, and the
   function keeps its own name. */
#include <stdio.h>

extern void vrn_write_counts(void) __attribute__((weak));

static int twice(int x)
{
    if (x > 2) /*@big*/
        return 2 * x; /*@rbig*/
    return x; /*@rsmall*/
}

int main(void)
{
    printf("%d %d\n", twice(1), twice(3));
    if (vrn_write_counts) /*@weak*/
        vrn_write_counts();
    return 0; /*@rmain*/
}
