/* loader LIB N: 8 threads call LIB's lib_hit N times and wait; the
   library is closed while they wait, then they end. */
#include <dlfcn.h>
#include <pthread.h>
#include <stdlib.h>
#include <unistd.h>

#define THREADS 8

static int (*lib_hit)(long);
static long calls;
/* One byte per thread travels through each pipe: started from the threads to main, release back.
   Index 0 is the read end, 1 the write end. */
static int started[2], release[2];

static void *run(void *arg)
{
    long n;
    char c = 0;
    (void)arg;
    for (n = 0; n < calls; n++) lib_hit(n);
    /* The byte goes out only after the last call, and the blocking read then keeps the thread
       alive across dlclose. */
    if (write(started[1], &c, 1) != 1 || read(release[0], &c, 1) != 1) abort();
    return NULL;
}

int main(int argc, char **argv)
{
    pthread_t t[THREADS];
    void *lib;
    char c = 0;
    int k;
    if (argc < 3 || pipe(started) != 0 || pipe(release) != 0) return 2;
    calls = atol(argv[2]);
    lib = dlopen(argv[1], RTLD_NOW);
    if (!lib) return 3;
    *(void **)&lib_hit = dlsym(lib, "lib_hit");
    if (!lib_hit) return 4;
    for (k = 0; k < THREADS; k++)
        if (pthread_create(&t[k], NULL, run, NULL) != 0) return 1;
    /* Eight bytes read mean that no thread is still inside lib_hit or will call it again. */
    for (k = 0; k < THREADS; k++)
        if (read(started[0], &c, 1) != 1) return 5;
    if (dlclose(lib) != 0) return 6;
    for (k = 0; k < THREADS; k++)
        if (write(release[1], &c, 1) != 1) return 7;
    for (k = 0; k < THREADS; k++) pthread_join(t[k], NULL);
    return 0;
}
