/* other: one function, one decision. */
int main(int argc, char **argv)
{
    (void)argv;
    if (argc > 5)
        return 1;
    return 0;
}
