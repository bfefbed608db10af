/* Written the way configure probes are: no header, library functions
   declared with a type of the probe's own, macros named like library
   functions.  The copy's runtime, which comes after all of it, must neither
   clash with the declarations nor be changed by the macros. */
char pthread_create();
char pthread_atfork();
char lockf();
char getpid();
char getcwd();
char unlink();
char fileno();
char fdatasync();
#define read(fd, buffer, size) 0
#define write unwritten
#define close(fd) (-1)
#define rename unnamed

int main(int argc, char **argv)
{
    (void)argv;
    if (argc > 9) /*@never*/
        return pthread_create() + pthread_atfork() + lockf() + getpid() + getcwd() + unlink() + fileno() +
               fdatasync(); /*@r_calls*/
    return 0; /*@r_main*/
}
