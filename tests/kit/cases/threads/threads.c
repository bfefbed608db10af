/* Threads that count in one function, ended every way a thread ends:
   threads MODE N, with MODE join, exit, cancel, detached, early or fork. */
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#define THREADS 8

#ifdef __cplusplus
extern "C"
#endif
void vrn_write_counts(void);

static long calls;
static int started[2], release[2];

int hit(long x)
{
    if (x % 2 == 0 && x >= 0) /*@even*/
        return 1;
    return 0;
}

static void run(void)
{
    long n;
    for (n = 0; n < calls; n++) hit(n);
}

/* Tells main that the calls are made, then waits until main says go on
   (a read: a cancellation point). */
static void pause_here(void)
{
    char c = 0;
    if (write(started[1], &c, 1) != 1) abort();
    if (read(release[0], &c, 1) != 1) abort();
}

static void *joined(void *arg) { (void)arg; run(); return NULL; }
static void *exits(void *arg) { (void)arg; run(); pthread_exit(NULL); }
static void *waits(void *arg) { (void)arg; run(); pause_here(); return NULL; }
static void *twice(void *arg) { (void)arg; run(); pause_here(); run(); return NULL; }

static void wait_started(int threads)
{
    char c;
    while (threads-- > 0)
        if (read(started[0], &c, 1) != 1) abort();
}

static void go_on(int threads)
{
    char c = 0;
    while (threads-- > 0)
        if (write(release[1], &c, 1) != 1) abort();
}

int main(int argc, char **argv)
{
    pthread_t t[THREADS];
    const char *mode = argc > 2 ? argv[1] : "";
    void *(*body)(void *) = joined;
    int k, status;
    pid_t child;
    if (argc < 3 || pipe(started) != 0 || pipe(release) != 0) return 2;
    calls = atol(argv[2]);
    if (!strcmp(mode, "exit")) body = exits;
    else if (!strcmp(mode, "cancel") || !strcmp(mode, "detached") || !strcmp(mode, "fork")) body = waits;
    else if (!strcmp(mode, "early")) body = twice;
    else if (strcmp(mode, "join")) return 2;
    for (k = 0; k < THREADS; k++)
        if (pthread_create(&t[k], NULL, body, NULL) != 0) return 1;
    if (!strcmp(mode, "detached")) {
        /* The threads are still running (waiting) when the program ends. */
        wait_started(THREADS);
        for (k = 0; k < THREADS; k++) pthread_detach(t[k]);
        return 0;
    }
    if (body == waits || body == twice) wait_started(THREADS);
    if (!strcmp(mode, "cancel"))
        for (k = 0; k < THREADS; k++) pthread_cancel(t[k]);
    if (!strcmp(mode, "early")) vrn_write_counts();
    if (!strcmp(mode, "fork")) {
        /* The child counts 3 calls of its own, and none of the threads'. */
        child = fork();
        if (child == 0) {
            hit(0), hit(1), hit(2);
            exit(0);
        }
        if (child < 0 || waitpid(child, &status, 0) != child || status != 0) return 3;
    }
    if (strcmp(mode, "cancel")) go_on(THREADS);
    for (k = 0; k < THREADS; k++) pthread_join(t[k], NULL);
    return 0;
}
