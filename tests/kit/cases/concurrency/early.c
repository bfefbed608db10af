/* early: three calls of f, an early write of the counts (the data file is
   then copied to the path of the first argument), two more calls of f. */
#include <stdio.h>

extern void vrn_write_counts(void) __attribute__((weak));

static int f(int x)
{
    return x * 2;
}

static void copy(const char *from, const char *to)
{
    FILE *in = fopen(from, "rb"), *out = fopen(to, "wb");
    int c;
    while (in && out && (c = getc(in)) != EOF)
        putc(c, out);
    if (in)
        fclose(in);
    if (out)
        fclose(out);
}

int main(int argc, char **argv)
{
    int i, s = 0;
    for (i = 0; i < 3; i++)
        s += f(i);
    if (vrn_write_counts)
        vrn_write_counts();
    if (argc > 2)
        copy(argv[1], argv[2]);
    for (i = 0; i < 2; i++)
        s += f(i);
    return s == 8 ? 0 : 1;
}
