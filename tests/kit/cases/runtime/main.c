/* Opens the library named by its argument, calls it and closes it: the
   library's counts must be in the data file as soon as it is closed.  Then
   it forks, which must not call into the closed library.  It includes the
   headers whose functions the coverage runtime calls. */
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#ifdef __cplusplus
/* A static object with a destructor: the compiler registers it with the
   handle of this module. */
struct Tidy {
  ~Tidy() { fflush(stdout); }
};
static Tidy tidy;
#endif

int main(int argc, char **argv) {
  void *lib, *sym;
  int (*pick)(int);
  int i, sum = 0, status = 0;
  pid_t pid;
  if (argc < 2) /*@usage*/
    return 2;
  lib = dlopen(argv[1], RTLD_NOW);
  if (!lib) { /*@open*/
    fprintf(stderr, "%s\n", dlerror());
    return 2;
  }
  sym = dlsym(lib, "lib_pick");
  memcpy(&pick, &sym, sizeof pick);
  for (i = 0; i < 3; i++) /*@calls*/
    sum += pick(i * 2);
  dlclose(lib);
  printf("%s\n", access(getenv("VRN_DATA"), F_OK) == 0 ? "written at close" : "not written");
  pid = fork();
  if (pid == 0) /*@child*/
    _exit(0);
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) /*@fork*/
    return 3;
  printf("sum %d\n", sum);
  return 0; /*@r_main*/
}
