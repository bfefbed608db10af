/* A shared library whose function threads call before it is closed. */
int lib_hit(long x)
{
    if (x % 3 == 0) /*@third*/
        return 1;
    return 0;
}
