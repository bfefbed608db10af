#include <limits.h>
#ifndef vrn_runtime_1
#define vrn_runtime_1
#if defined(__cplusplus) && __cplusplus >= 201103L
#define vrn_null_1 nullptr
#else
#define vrn_null_1 0
#endif
/* Compiled in every translation unit and run once: kept cheap to compile. */
#ifndef vrn_cold_1
#ifdef __clang__
#define vrn_cold_1 __attribute__((cold, noinline, optnone))
#else
#define vrn_cold_1 __attribute__((cold, noinline, optimize("O0")))
#endif
#endif
#ifdef __cplusplus
extern "C" {
#endif
__extension__ typedef unsigned long long vrn_u64_1;
typedef __SIZE_TYPE__ vrn_size_1;
typedef __PTRDIFF_TYPE__ vrn_ssize_1;
#ifdef __APPLE__
#define vrn_lib_1(n) __asm__("_" #n)
#else
#define vrn_lib_1(n) __asm__(#n)
#endif
void *vrn_calloc_1(vrn_size_1, vrn_size_1) vrn_lib_1(calloc);
void *vrn_malloc_1(vrn_size_1) vrn_lib_1(malloc);
void *vrn_realloc_1(void *, vrn_size_1) vrn_lib_1(realloc);
void vrn_free_1(void *) vrn_lib_1(free);
void *vrn_fopen_1(const char *, const char *) vrn_lib_1(fopen);
int vrn_fclose_1(void *) vrn_lib_1(fclose);
int vrn_fileno_1(void *) vrn_lib_1(fileno);
int vrn_lockf_1(int, int, long) vrn_lib_1(lockf);
vrn_ssize_1 vrn_read_1(int, void *, vrn_size_1) vrn_lib_1(read);
vrn_ssize_1 vrn_write_1(int, const void *, vrn_size_1) vrn_lib_1(write);
int vrn_rename_1(const char *, const char *) vrn_lib_1(rename);
int vrn_unlink_1(const char *) vrn_lib_1(unlink);
int vrn_getpid_1(void) vrn_lib_1(getpid);
char *vrn_getenv_1(const char *) vrn_lib_1(getenv);
char *vrn_getcwd_1(char *, vrn_size_1) vrn_lib_1(getcwd);
char *vrn_strerror_1(int) vrn_lib_1(strerror);
int vrn_atexit_1(void (*)(void)) vrn_lib_1(atexit);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 34)
#define vrn_atfork_1 1
int vrn_pthread_atfork_1(void (*)(void), void (*)(void), void (*)(void)) vrn_lib_1(pthread_atfork);
#endif
#if defined(__APPLE__) || defined(__FreeBSD__) || defined(__DragonFly__)
int *vrn_errno_1(void) vrn_lib_1(__error);
#elif defined(__OpenBSD__) || defined(__NetBSD__) || defined(__ANDROID__) || defined(__CYGWIN__)
int *vrn_errno_1(void) vrn_lib_1(__errno);
#else
int *vrn_errno_1(void) vrn_lib_1(__errno_location);
#endif
#define vrn_ENOENT_1 2
#define vrn_EINTR_1 4
#define vrn_ERANGE_1 34
#define vrn_F_LOCK_1 1
struct vrn_file_1 {
  struct vrn_file_1 *next;
  const char *identity;
  const char *mode;
  const char *map;
  unsigned long n;
  int flags;
  void *counts;
  int registered;
};
struct vrn_buf_1 { char *p; vrn_size_1 len, cap; int failed; };
__attribute__((weak)) void vrn_register_1(struct vrn_file_1 *f);
__attribute__((weak)) void vrn_unregister_1(struct vrn_file_1 *f);
__attribute__((weak)) void vrn_write_counts(void);
__attribute__((weak)) void vrn_at_exit_1(void);
/* The registry and the writer. */
__attribute__((weak)) struct vrn_file_1 *vrn_files_1;
__attribute__((weak)) char *vrn_data_1;
__attribute__((weak)) int vrn_busy_1;
vrn_cold_1 static void vrn_put_1(struct vrn_buf_1 *b, const char *s, vrn_size_1 n) {
  vrn_size_1 cap;
  char *q;
  if (b->failed) return;
  if (b->len + n + 1 > b->cap) {
    cap = b->cap ? b->cap : 4096;
    while (cap < b->len + n + 1) cap *= 2;
    q = (char *)vrn_realloc_1(b->p, cap);
    if (!q) { b->failed = 1; return; }
    b->p = q;
    b->cap = cap;
  }
  __builtin_memcpy(b->p + b->len, s, n);
  b->len += n;
  b->p[b->len] = 0;
}

vrn_cold_1 static void vrn_puts_1(struct vrn_buf_1 *b, const char *s) { vrn_put_1(b, s, __builtin_strlen(s)); }

vrn_cold_1 static void vrn_putu_1(struct vrn_buf_1 *b, vrn_u64_1 v) {
  char t[24];
  int i = 24;
  do { t[--i] = (char)('0' + (int)(v % 10)); v /= 10; } while (v);
  vrn_put_1(b, t + i, (vrn_size_1)(24 - i));
}

/* The end of the line that starts at pos, or 0 when no line feed ends it. */
vrn_cold_1 static const char *vrn_eol_1(const char *s, const char *end) {
  return (const char *)__builtin_memchr(s, '\n', (vrn_size_1)(end - s));
}

vrn_cold_1 static int vrn_field_is_1(const char *s, const char *e, const char *text) {
  vrn_size_1 n = __builtin_strlen(text);
  return (vrn_size_1)(e - s) == n && __builtin_memcmp(s, text, n) == 0;
}

/* Reads a decimal number of the text [s, e); 0 when it is not one. */
vrn_cold_1 static int vrn_number_1(const char *s, const char *e, vrn_u64_1 *v) {
  if (s == e) return 0;
  *v = 0;
  for (; s < e; s++) {
    if (*s < '0' || *s > '9') return 0;
    *v = *v * 10 + (vrn_u64_1)(*s - '0');
  }
  return 1;
}

vrn_cold_1 static void vrn_record_1(struct vrn_buf_1 *out, struct vrn_file_1 *fl, vrn_u64_1 *sum) {
  unsigned long i;
  vrn_u64_1 check = 0;
  vrn_puts_1(out, "record\t");
  vrn_puts_1(out, fl->identity);
  vrn_puts_1(out, "\t");
  vrn_puts_1(out, fl->mode);
  vrn_puts_1(out, "\t");
  vrn_putu_1(out, (vrn_u64_1)fl->n);
  vrn_puts_1(out, "\t");
  vrn_puts_1(out, fl->map);
  for (i = 0; i < fl->n; i++) {
    vrn_puts_1(out, i % 16 ? " " : "\n");
    vrn_putu_1(out, sum[i]);
    check += (vrn_u64_1)(i + 1) * sum[i];
  }
  vrn_puts_1(out, "\nend\t");
  vrn_putu_1(out, check);
  vrn_puts_1(out, "\n");
}

/* Checks the data file text [s, end), and with out set writes the merged
   file to out: the counts of sums[i] are added to the record of files[i],
   or appended; other records are kept as they are.  Returns 0 when the text
   is not a data file. */
vrn_cold_1 static int vrn_scan_1(const char *s, const char *end, struct vrn_file_1 **files,
                                 vrn_u64_1 **sums, int *found, int nfiles, struct vrn_buf_1 *out) {
  const char *e, *f[5], *rec, *p, *q;
  vrn_u64_1 n, i, v, check, want;
  int k, j, match;
  e = vrn_eol_1(s, end);
  if (s != end) {
    if (!e || !vrn_field_is_1(s, e, "vrcov-data\t1")) return 0;
    s = e + 1;
  }
  if (out) vrn_puts_1(out, "vrcov-data\t1\n");
  while (s < end) {
    rec = s;
    e = vrn_eol_1(s, end);
    if (!e) return 0;
    f[0] = s;
    for (k = 1, p = s; p < e && k < 5; p++)
      if (*p == '\t') f[k++] = p + 1;
    if (k != 5 || !vrn_field_is_1(f[0], f[1] - 1, "record")) return 0;
    if (!vrn_number_1(f[3], f[4] - 1, &n)) return 0;
    match = -1;
    for (j = 0; j < nfiles; j++)
      if (!found[j] && files[j]->n == n && vrn_field_is_1(f[1], f[2] - 1, files[j]->identity) &&
          vrn_field_is_1(f[2], f[3] - 1, files[j]->mode))
        match = j;
    s = e + 1;
    i = 0;
    check = 0;
    for (;;) {
      e = vrn_eol_1(s, end);
      if (!e) return 0;
      if (e - s >= 4 && __builtin_memcmp(s, "end\t", 4) == 0) break;
      for (p = s; p < e; p = q + 1) {
        for (q = p; q < e && *q != ' '; q++) {}
        if (!vrn_number_1(p, q, &v) || i >= n) return 0;
        check += (i + 1) * v;
        if (out && match >= 0) sums[match][i] += v;
        i++;
        if (q == e) break;
      }
      s = e + 1;
    }
    if (i != n || !vrn_number_1(s + 4, e, &want) || want != check) return 0;
    s = e + 1;
    if (out && match >= 0) {
      /* The merged record stands where the old one stood. */
      vrn_record_1(out, files[match], sums[match]);
      found[match] = 1;
    } else if (out) {
      vrn_put_1(out, rec, (vrn_size_1)(s - rec));
    }
  }
  return 1;
}

/* Writes "vrinst coverage: ", the texts and a line feed to the standard
   error. */
vrn_cold_1 static void vrn_say_1(const char *a, const char *b, const char *c, const char *d, const char *e) {
  struct vrn_buf_1 m = {vrn_null_1, 0, 0, 0};
  vrn_puts_1(&m, "vrinst coverage: ");
  vrn_puts_1(&m, a);
  vrn_puts_1(&m, b);
  vrn_puts_1(&m, c);
  vrn_puts_1(&m, d);
  vrn_puts_1(&m, e);
  vrn_puts_1(&m, "\n");
  if (!m.failed && vrn_write_1(2, m.p, m.len) < 0) m.failed = 1;
  vrn_free_1(m.p);
}

vrn_cold_1 static void vrn_fail_1(const char *what, const char *path) {
  vrn_say_1(what, " ", path, ": ", vrn_strerror_1(*vrn_errno_1()));
}

/* Writes a new file of n bytes at path; on failure says so, removes what
   was written and gives 0. */
vrn_cold_1 static int vrn_put_file_1(const char *path, const char *p, vrn_size_1 n) {
  void *fd = vrn_fopen_1(path, "wb");
  vrn_ssize_1 got;
  vrn_size_1 written;
  if (!fd) { vrn_fail_1("cannot write", path); return 0; }
  for (written = 0; written < n;) {
    got = vrn_write_1(vrn_fileno_1(fd), p + written, n - written);
    if (got < 0 && *vrn_errno_1() == vrn_EINTR_1) continue;
    if (got <= 0) { vrn_fail_1("cannot write", path); break; }
    written += (vrn_size_1)got;
  }
  if (vrn_fclose_1(fd) != 0 || written < n) {
    if (written == n) vrn_fail_1("cannot write", path);
    vrn_unlink_1(path);
    return 0;
  }
  return 1;
}

/* Takes this process's counts (leaving zeros), or gives them back. */
vrn_cold_1 static void vrn_take_1(struct vrn_file_1 *fl, vrn_u64_1 *own, int back) {
  unsigned long i;
  vrn_u64_1 *c = (vrn_u64_1 *)fl->counts;
  unsigned char *b = (unsigned char *)fl->counts;
  for (i = 0; i < fl->n; i++) {
    if (back && fl->flags) {
      if (own[i]) b[i] = 1;
    } else if (back) {
      __atomic_fetch_add(&c[i], own[i], __ATOMIC_RELAXED);
    } else if (fl->flags) {
      own[i] = __atomic_exchange_n(&b[i], (unsigned char)0, __ATOMIC_RELAXED) ? 1 : 0;
    } else {
      own[i] = __atomic_exchange_n(&c[i], (vrn_u64_1)0, __ATOMIC_RELAXED);
    }
  }
}

/* Adds the counts of every instrumented file of the process to the data
   file and sets them to zero.  A long-running program may call it to save
   its counts early; it runs by itself when the program ends. */
vrn_cold_1 void vrn_write_counts(void) {
  struct vrn_file_1 *fl, **files = vrn_null_1;
  vrn_u64_1 **own = vrn_null_1, **sums = vrn_null_1;
  int *found = vrn_null_1, nfiles = 0, j, ok = 0;
  void *fd = vrn_null_1, *lock = vrn_null_1;
  struct vrn_buf_1 path = {vrn_null_1, 0, 0, 0}, tmp = {vrn_null_1, 0, 0, 0}, in = {vrn_null_1, 0, 0, 0},
                   out = {vrn_null_1, 0, 0, 0};
  char chunk[8192];
  vrn_ssize_1 got;
  if (vrn_busy_1 || !vrn_files_1) return;
  vrn_busy_1 = 1;
  for (fl = vrn_files_1; fl; fl = fl->next) nfiles++;
  files = (struct vrn_file_1 **)vrn_calloc_1((vrn_size_1)nfiles, sizeof *files);
  own = (vrn_u64_1 **)vrn_calloc_1((vrn_size_1)nfiles, sizeof *own);
  sums = (vrn_u64_1 **)vrn_calloc_1((vrn_size_1)nfiles, sizeof *sums);
  found = (int *)vrn_calloc_1((vrn_size_1)nfiles, sizeof *found);
  if (!files || !own || !sums || !found) goto done;
  for (j = 0, fl = vrn_files_1; fl; fl = fl->next, j++) {
    files[j] = fl;
    own[j] = (vrn_u64_1 *)vrn_calloc_1(fl->n + 1, sizeof(vrn_u64_1));
    sums[j] = (vrn_u64_1 *)vrn_calloc_1(fl->n + 1, sizeof(vrn_u64_1));
    if (!own[j] || !sums[j]) goto done;
  }
  for (j = 0; j < nfiles; j++) {
    vrn_take_1(files[j], own[j], 0);
    __builtin_memcpy(sums[j], own[j], files[j]->n * sizeof(vrn_u64_1));
  }
  vrn_puts_1(&path, vrn_data_1 ? vrn_data_1 : "vrcov.data");
  vrn_puts_1(&tmp, path.p);
  vrn_puts_1(&tmp, ".lock");
  if (path.failed || tmp.failed) goto done;
  /* A POSIX record lock on the whole file (lockf from offset 0). */
  lock = vrn_fopen_1(tmp.p, "a");
  if (!lock) { vrn_fail_1("cannot open", tmp.p); goto done; }
  while (vrn_lockf_1(vrn_fileno_1(lock), vrn_F_LOCK_1, 0) < 0) {
    if (*vrn_errno_1() != vrn_EINTR_1) { vrn_fail_1("cannot lock", tmp.p); goto done; }
  }
  fd = vrn_fopen_1(path.p, "rb");
  if (!fd && *vrn_errno_1() != vrn_ENOENT_1) { vrn_fail_1("cannot read", path.p); goto done; }
  if (fd) {
    while ((got = vrn_read_1(vrn_fileno_1(fd), chunk, sizeof chunk)) != 0) {
      if (got < 0 && *vrn_errno_1() == vrn_EINTR_1) continue;
      if (got < 0) { vrn_fail_1("cannot read", path.p); goto done; }
      vrn_put_1(&in, chunk, (vrn_size_1)got);
    }
    vrn_fclose_1(fd);
    fd = vrn_null_1;
  }
  vrn_puts_1(&in, "");
  if (in.failed) goto done;
  if (!vrn_scan_1(in.p, in.p + in.len, files, sums, found, nfiles, vrn_null_1)) {
    tmp.len = 0;
    vrn_puts_1(&tmp, path.p);
    vrn_puts_1(&tmp, ".corrupt.");
    vrn_putu_1(&tmp, (vrn_u64_1)vrn_getpid_1());
    if (tmp.failed) goto done;
    /* A copy is set aside; the file itself stays until the new one is
       renamed over it, so that its path never goes missing. */
    if (!vrn_put_file_1(tmp.p, in.p, in.len)) goto done;
    vrn_say_1(path.p, " is not a coverage data file; set aside as ", tmp.p, "", "");
    in.len = 0;
    vrn_puts_1(&in, "");
  }
  vrn_scan_1(in.p, in.p + in.len, files, sums, found, nfiles, &out);
  for (j = 0; j < nfiles; j++)
    if (!found[j]) vrn_record_1(&out, files[j], sums[j]);
  tmp.len = 0;
  vrn_puts_1(&tmp, path.p);
  vrn_puts_1(&tmp, ".tmp.");
  vrn_putu_1(&tmp, (vrn_u64_1)vrn_getpid_1());
  if (out.failed || tmp.failed) goto done;
  if (!vrn_put_file_1(tmp.p, out.p, out.len)) goto done;
  if (vrn_rename_1(tmp.p, path.p) != 0) {
    vrn_fail_1("cannot replace", path.p);
    vrn_unlink_1(tmp.p);
  } else {
    ok = 1;
  }
done:
  if (!ok && own)
    for (j = 0; j < nfiles; j++)
      if (own[j]) vrn_take_1(files[j], own[j], 1);
  if (!ok && (path.failed || tmp.failed || in.failed || out.failed || !files || !own || !sums || !found))
    vrn_say_1("out of memory, counts not written", "", "", "", "");
  if (fd) vrn_fclose_1(fd);
  if (lock) vrn_fclose_1(lock);
  for (j = 0; j < nfiles; j++) {
    if (own) vrn_free_1(own[j]);
    if (sums) vrn_free_1(sums[j]);
  }
  vrn_free_1(files);
  vrn_free_1(own);
  vrn_free_1(sums);
  vrn_free_1(found);
  vrn_free_1(path.p);
  vrn_free_1(tmp.p);
  vrn_free_1(in.p);
  vrn_free_1(out.p);
  vrn_busy_1 = 0;
}

vrn_cold_1 void vrn_at_exit_1(void) { vrn_write_counts(); }

/* A child made by fork starts from zero: its parent writes what it counted
   before.  (glibc 2.34 and later hold pthread_atfork without -lpthread.) */
vrn_cold_1 static void vrn_child_1(void) {
  struct vrn_file_1 *f;
  for (f = vrn_files_1; f; f = f->next)
    __builtin_memset(f->counts, 0, f->flags ? f->n : f->n * sizeof(vrn_u64_1));
}

/* A file leaves the registry when its code is unloaded (a shared library
   closed before the program ends, or the program's end, after the write):
   counts it still holds are written first. */
vrn_cold_1 void vrn_unregister_1(struct vrn_file_1 *f) {
  struct vrn_file_1 **p;
  unsigned long i;
  if (!f->registered) return;
  for (i = 0; i < f->n; i++)
    if (f->flags ? ((unsigned char *)f->counts)[i] != 0 : ((vrn_u64_1 *)f->counts)[i] != 0) {
      vrn_write_counts();
      break;
    }
  for (p = &vrn_files_1; *p; p = &(*p)->next)
    if (*p == f) {
      *p = f->next;
      break;
    }
  f->registered = 0;
}

/* VRN_DATA is read once, at start-up; a relative path is taken from the
   directory the program started in. */
vrn_cold_1 void vrn_register_1(struct vrn_file_1 *f) {
  const char *env;
  char *cwd;
  vrn_size_1 size;
  struct vrn_buf_1 b = {vrn_null_1, 0, 0, 0};
  if (f->registered) return;
  f->registered = 1;
  if (!vrn_files_1) {
    env = vrn_getenv_1("VRN_DATA");
    if (!env || !*env) env = "vrcov.data";
    if (env[0] != '/') {
      for (size = 256;; size *= 2) {
        cwd = (char *)vrn_malloc_1(size);
        if (!cwd) break;
        if (vrn_getcwd_1(cwd, size)) break;
        vrn_free_1(cwd);
        cwd = vrn_null_1;
        if (*vrn_errno_1() != vrn_ERANGE_1) break;
      }
      if (cwd) {
        vrn_puts_1(&b, cwd);
        vrn_puts_1(&b, "/");
        vrn_free_1(cwd);
      }
    }
    vrn_puts_1(&b, env);
    vrn_data_1 = b.failed ? vrn_null_1 : b.p;
    vrn_atexit_1(vrn_at_exit_1);
#ifdef vrn_atfork_1
    vrn_pthread_atfork_1(vrn_null_1, vrn_null_1, vrn_child_1);
#endif
  }
  f->next = vrn_files_1;
  vrn_files_1 = f;
}
#ifdef __cplusplus
}
#endif
#endif
