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
int vrn_open_1(const char *, int, ...) vrn_lib_1(open);
int vrn_close_1(int) vrn_lib_1(close);
long vrn_lseek_1(int, long, int) vrn_lib_1(lseek);
int vrn_fchmod_1(int, unsigned) vrn_lib_1(fchmod);
int vrn_lockf_1(int, int, long) vrn_lib_1(lockf);
vrn_ssize_1 vrn_read_1(int, void *, vrn_size_1) vrn_lib_1(read);
vrn_ssize_1 vrn_write_1(int, const void *, vrn_size_1) vrn_lib_1(write);
int vrn_rename_1(const char *, const char *) vrn_lib_1(rename);
int vrn_unlink_1(const char *) vrn_lib_1(unlink);
int vrn_getpid_1(void) vrn_lib_1(getpid);
unsigned vrn_getuid_1(void) vrn_lib_1(getuid);
unsigned vrn_geteuid_1(void) vrn_lib_1(geteuid);
unsigned vrn_getgid_1(void) vrn_lib_1(getgid);
unsigned vrn_getegid_1(void) vrn_lib_1(getegid);
char *vrn_getenv_1(const char *) vrn_lib_1(getenv);
char *vrn_getcwd_1(char *, vrn_size_1) vrn_lib_1(getcwd);
char *vrn_strerror_1(int) vrn_lib_1(strerror);
int vrn_sched_yield_1(void) vrn_lib_1(sched_yield);
int vrn_atexit_1(void (*)(void)) vrn_lib_1(atexit);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 34)
#define vrn_atfork_1 1
int vrn_pthread_atfork_1(void (*)(void), void (*)(void), void (*)(void)) vrn_lib_1(pthread_atfork);
vrn_size_1 vrn_self_1(void) vrn_lib_1(pthread_self);
int vrn_setcancelstate_1(int, int *) vrn_lib_1(pthread_setcancelstate);
int vrn_key_create_1(unsigned *, void (*)(void *)) vrn_lib_1(pthread_key_create);
int vrn_key_delete_1(unsigned) vrn_lib_1(pthread_key_delete);
void *vrn_getspecific_1(unsigned) vrn_lib_1(pthread_getspecific);
int vrn_setspecific_1(unsigned, const void *) vrn_lib_1(pthread_setspecific);
#define vrn_CANCEL_DISABLE_1 1
#else
#define vrn_self_1() ((vrn_size_1)1)
#endif
#if defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 28) && defined(__linux__)
/* statx's record is the kernel's, the same on every architecture; glibc
   falls back on fstatat where the kernel lacks it.  secure_getenv and
   getauxval are older. */
#define vrn_statx_1 1
int vrn_statx_fn_1(int, const char *, int, unsigned, void *) vrn_lib_1(statx);
char *vrn_secure_getenv_1(const char *) vrn_lib_1(secure_getenv);
unsigned long vrn_getauxval_1(unsigned long) vrn_lib_1(getauxval);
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
#define vrn_EEXIST_1 17
#define vrn_ERANGE_1 34
#define vrn_F_LOCK_1 1
/* The flags of open, which differ between systems; where they are not
   known here, the runtime opens nothing and says so. */
#if defined(__APPLE__) || defined(__FreeBSD__) || defined(__DragonFly__) || defined(__OpenBSD__) || \
    defined(__NetBSD__)
#define vrn_open_flags_1 1
#define vrn_O_CREAT_1 0x200
#define vrn_O_EXCL_1 0x800
#define vrn_O_NOCTTY_1 0
#define vrn_O_NONBLOCK_1 0x4
#define vrn_O_NOFOLLOW_1 0x100
#define vrn_O_CLOEXEC_1 0
#define vrn_ELOOP_1 62
#elif defined(__linux__) && !defined(__mips__) && !defined(__sparc__) && !defined(__alpha__) && !defined(__hppa__)
#define vrn_open_flags_1 1
#define vrn_O_CREAT_1 0100
#define vrn_O_EXCL_1 0200
#define vrn_O_NOCTTY_1 0400
#define vrn_O_NONBLOCK_1 04000
#if defined(__arm__) || defined(__aarch64__) || defined(__powerpc__) || defined(__m68k__)
#define vrn_O_NOFOLLOW_1 0100000
#else
#define vrn_O_NOFOLLOW_1 0400000
#endif
#define vrn_O_CLOEXEC_1 02000000
#define vrn_ELOOP_1 40
#endif
#define vrn_S_IFMT_1 0170000u
#define vrn_S_IFREG_1 0100000u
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
/* A thread's own counters of a file in count mode: what it counted
   (counts) and how much of that is already added to the file's counters or
   written (taken).  The blocks of a thread are chained by mine (the head is
   the thread's value of the key); every block of a file still loaded, by
   next from vrn_blocks_1.  slot is the thread's pointer to counts. */
struct vrn_block_1 {
  struct vrn_block_1 *next, *mine;
  struct vrn_file_1 *file;
  vrn_u64_1 *counts, *taken, **slot;
};
__attribute__((weak)) void vrn_register_1(struct vrn_file_1 *f);
__attribute__((weak)) void vrn_unregister_1(struct vrn_file_1 *f);
__attribute__((weak)) void vrn_write_counts(void);
__attribute__((weak)) void vrn_at_exit_1(void);
__attribute__((weak)) vrn_u64_1 *vrn_block_1(vrn_u64_1 *c, vrn_u64_1 **slot);
/* A set-user-ID or set-group-ID program writes its counts only to the data
   file its builder names with -DVRN_SETID_DATA='"/absolute/path"': its
   caller chooses nothing. */
__attribute__((weak)) const char *vrn_setid_data_1(void);
#ifdef VRN_SETID_DATA
__attribute__((weak)) const char *vrn_setid_data_1(void) { return VRN_SETID_DATA; }
#endif
/* The registry and the writer. */
__attribute__((weak)) struct vrn_file_1 *vrn_files_1;
__attribute__((weak)) char *vrn_data_1;
__attribute__((weak)) int vrn_data_given_1;
__attribute__((weak)) int vrn_setid_1;
__attribute__((weak)) int vrn_busy_1;
__attribute__((weak)) vrn_size_1 vrn_owner_1;
__attribute__((weak)) int vrn_ended_1;
__attribute__((weak)) int vrn_end_failed_1;
__attribute__((weak)) unsigned long vrn_names_1;
__attribute__((weak)) struct vrn_block_1 *vrn_blocks_1;
__attribute__((weak)) int vrn_blocks_busy_1;
__attribute__((weak)) vrn_size_1 vrn_blocks_owner_1;
__attribute__((weak)) int vrn_keyed_1;
__attribute__((weak)) unsigned vrn_key_1;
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

vrn_cold_1 static void vrn_puthex_1(struct vrn_buf_1 *b, vrn_u64_1 v) {
  char t[16];
  int i;
  for (i = 15; i >= 0; i--, v >>= 4) t[i] = "0123456789abcdef"[v & 15];
  vrn_put_1(b, t, 16);
}

/* The end of the line that starts at s: its line feed, or end for a last
   line without one. */
vrn_cold_1 static const char *vrn_eol_1(const char *s, const char *end) {
  const char *e = (const char *)__builtin_memchr(s, '\n', (vrn_size_1)(end - s));
  return e ? e : end;
}

/* The start of the line after the one that ends at e. */
vrn_cold_1 static const char *vrn_next_1(const char *e, const char *end) { return e < end ? e + 1 : end; }

vrn_cold_1 static int vrn_field_is_1(const char *s, const char *e, const char *text) {
  vrn_size_1 n = __builtin_strlen(text);
  return (vrn_size_1)(e - s) == n && __builtin_memcmp(s, text, n) == 0;
}

/* Reads a decimal number of the text [s, e) up to 2^64 - 1; 0 when it is
   not one or is larger. */
vrn_cold_1 static int vrn_number_1(const char *s, const char *e, vrn_u64_1 *v) {
  vrn_u64_1 digit;
  if (s == e) return 0;
  *v = 0;
  for (; s < e; s++) {
    if (*s < '0' || *s > '9') return 0;
    digit = (vrn_u64_1)(*s - '0');
    if (*v > (~(vrn_u64_1)0 - digit) / 10) return 0;
    *v = *v * 10 + digit;
  }
  return 1;
}

/* Whether the record line's fields [f[k], f[k + 1] - 1) are an identity
   (16 lowercase hexadecimal digits), a mode and a map path (not empty, no
   escape but \\ \t \n \r). */
vrn_cold_1 static int vrn_head_ok_1(const char *const *f) {
  const char *p;
  if (f[2] - 1 - f[1] != 16) return 0;
  for (p = f[1]; p < f[2] - 1; p++)
    if (!((*p >= '0' && *p <= '9') || (*p >= 'a' && *p <= 'f'))) return 0;
  if (!vrn_field_is_1(f[2], f[3] - 1, "count") && !vrn_field_is_1(f[2], f[3] - 1, "atomic") &&
      !vrn_field_is_1(f[2], f[3] - 1, "flag"))
    return 0;
  if (f[4] == f[5]) return 0;
  for (p = f[4]; p < f[5]; p++)
    if (*p == '\\' && (++p == f[5] || (*p != '\\' && *p != 't' && *p != 'n' && *p != 'r'))) return 0;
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
   file to out: the counts of sums[i] are added to the record of files[i]
   (a sum stops at 2^64 - 1), or appended; other records are kept as they
   are.  Returns 0 when the text is not a data file. */
vrn_cold_1 static int vrn_scan_1(const char *s, const char *end, struct vrn_file_1 **files,
                                 vrn_u64_1 **sums, int *found, int nfiles, struct vrn_buf_1 *out) {
  const char *e, *f[6], *rec, *p, *q;
  vrn_u64_1 n, i, v, check, want, *sum;
  int k, j, match;
  e = vrn_eol_1(s, end);
  if (!vrn_field_is_1(s, e, "vrcov-data\t1")) return 0;
  s = vrn_next_1(e, end);
  if (out) vrn_puts_1(out, "vrcov-data\t1\n");
  while (s < end) {
    rec = s;
    e = vrn_eol_1(s, end);
    f[0] = s;
    for (k = 1, p = s; p < e; p++)
      if (*p == '\t' && k++ < 5) f[k - 1] = p + 1;
    f[5] = e;
    if (k != 5 || !vrn_field_is_1(f[0], f[1] - 1, "record") || !vrn_head_ok_1(f)) return 0;
    if (!vrn_number_1(f[3], f[4] - 1, &n) || n > (vrn_u64_1)1 << 30) return 0;
    match = -1;
    for (j = 0; j < nfiles; j++)
      if (!found[j] && files[j]->n == n && vrn_field_is_1(f[1], f[2] - 1, files[j]->identity) &&
          vrn_field_is_1(f[2], f[3] - 1, files[j]->mode))
        match = j;
    s = vrn_next_1(e, end);
    i = 0;
    check = 0;
    for (;;) {
      if (s == end) return 0;
      e = vrn_eol_1(s, end);
      if (e - s >= 4 && __builtin_memcmp(s, "end\t", 4) == 0) break;
      if (s == e) return 0;
      for (p = s;; p = q + 1) {
        for (q = p; q < e && *q != ' '; q++) {}
        if (!vrn_number_1(p, q, &v) || i >= n) return 0;
        check += (i + 1) * v;
        if (out && match >= 0) {
          sum = &sums[match][i];
          *sum = *sum + v < v ? ~(vrn_u64_1)0 : *sum + v;
        }
        i++;
        if (q == e) break;
      }
      s = vrn_next_1(e, end);
    }
    if (i != n || !vrn_number_1(s + 4, e, &want) || want != check) return 0;
    s = vrn_next_1(e, end);
    if (out && match >= 0) {
      /* The merged record stands where the old one stood. */
      vrn_record_1(out, files[match], sums[match]);
      found[match] = 1;
    } else if (out) {
      vrn_put_1(out, rec, (vrn_size_1)(s - rec));
      if (s == e) vrn_puts_1(out, "\n");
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

/* Where the data file's path came from, for the messages. */
vrn_cold_1 static const char *vrn_whence_1(void) {
  if (vrn_data_given_1 == 2) return " (VRN_SETID_DATA)";
  return vrn_data_given_1 ? " (VRN_DATA)" : " (the default; VRN_DATA is not set)";
}

/* "counts not written to <data> (VRN_DATA): [<file>: ]<why>". */
vrn_cold_1 static void vrn_refuse_1(const char *data, const char *file, const char *why) {
  struct vrn_buf_1 m = {vrn_null_1, 0, 0, 0};
  if (__builtin_strcmp(data, file) != 0) {
    vrn_puts_1(&m, file);
    vrn_puts_1(&m, ": ");
  }
  vrn_puts_1(&m, why);
  vrn_say_1("counts not written to ", data, vrn_whence_1(), ": ", m.failed ? why : m.p);
  vrn_free_1(m.p);
}

/* "... <what><path>: <the reason errno gives>". */
vrn_cold_1 static void vrn_fail_1(const char *data, const char *what, const char *path) {
  struct vrn_buf_1 m = {vrn_null_1, 0, 0, 0};
  const char *reason = vrn_strerror_1(*vrn_errno_1());
  vrn_puts_1(&m, what);
  vrn_puts_1(&m, path);
  vrn_puts_1(&m, ": ");
  vrn_puts_1(&m, reason);
  vrn_refuse_1(data, data, m.failed ? what : m.p);
  vrn_free_1(m.p);
}

/* What is known of a file: its type (the S_IFMT bits), permissions, owner
   and identity; known is 0 where the system does not tell. */
struct vrn_stat_1 { int known; unsigned type, mode, uid; vrn_u64_1 dev, ino; };

/* The file open as fd, or with fd < 0 the file path names (a symbolic link
   itself).  0 when it cannot be looked at (errno says why). */
vrn_cold_1 static int vrn_stat_1(int fd, const char *path, struct vrn_stat_1 *st) {
#ifdef vrn_statx_1
  vrn_u64_1 b[32]; /* struct statx */
  unsigned short mode;
  unsigned u32[2];
  int r = fd < 0 ? vrn_statx_fn_1(-100 /* AT_FDCWD */, path, 0x100 /* AT_SYMLINK_NOFOLLOW */, 0x7ffu, b)
                 : vrn_statx_fn_1(fd, "", 0x1000 /* AT_EMPTY_PATH */, 0x7ffu, b);
  if (r != 0) return 0;
  __builtin_memcpy(&mode, (char *)b + 28, 2);
  __builtin_memcpy(&st->uid, (char *)b + 20, 4);
  __builtin_memcpy(&st->ino, (char *)b + 32, 8);
  __builtin_memcpy(u32, (char *)b + 136, 8);
  st->dev = (vrn_u64_1)u32[0] << 32 | u32[1];
  st->type = mode & vrn_S_IFMT_1;
  st->mode = mode & 07777u;
  st->known = 1;
#else
  (void)path;
  st->known = 0;
  st->type = st->mode = st->uid = 0;
  st->dev = st->ino = 0;
  /* A regular file can be sought in; a FIFO or socket cannot. */
  if (fd >= 0 && vrn_lseek_1(fd, 0, 2) < 0) return 0;
#endif
  return 1;
}

/* What a file that is not a regular one is. */
vrn_cold_1 static const char *vrn_type_name_1(unsigned type) {
  switch (type) {
    case 0040000u: return "it is a directory, not a regular file";
    case 0020000u: return "it is a character device, not a regular file";
    case 0060000u: return "it is a block device, not a regular file";
    case 0010000u: return "it is a FIFO, not a regular file";
    case 0140000u: return "it is a socket, not a regular file";
    case 0120000u: return "it is a symbolic link, which is not followed";
    default: return "it is not a regular file";
  }
}

/* Writes n bytes to fd; 0 on failure (errno says why). */
vrn_cold_1 static int vrn_write_all_1(int fd, const char *p, vrn_size_1 n) {
  vrn_ssize_1 got;
  while (n > 0) {
    got = vrn_write_1(fd, p, n);
    if (got < 0 && *vrn_errno_1() == vrn_EINTR_1) continue;
    if (got <= 0) return 0;
    p += got;
    n -= (vrn_size_1)got;
  }
  return 1;
}

/* Makes a file of its own, <base><pid>.<16 hex digits that cannot be
   guessed>, with permissions mode (less the umask's unless exact), and
   writes n bytes to it; the name is left in name.  On failure says why (of data) and removes what it made;
   returns 0. */
vrn_cold_1 static int vrn_new_file_1(const char *data, const char *base, struct vrn_buf_1 *name, unsigned mode,
                                     int exact, const char *p, vrn_size_1 n) {
#ifdef vrn_open_flags_1
  vrn_u64_1 r = 0;
  int fd = -1, tries, source;
  for (tries = 0; tries < 100 && fd < 0; tries++) {
    source = vrn_open_1("/dev/urandom", vrn_O_CLOEXEC_1 | vrn_O_NOCTTY_1);
    if (source < 0 || vrn_read_1(source, &r, sizeof r) != (vrn_ssize_1)sizeof r)
      r = (r << 13 ^ r >> 7) + (vrn_u64_1)(vrn_size_1)&r + ++vrn_names_1 * 0x9e3779b9u;
    if (source >= 0) vrn_close_1(source);
    name->len = 0;
    vrn_puts_1(name, base);
    vrn_putu_1(name, (vrn_u64_1)vrn_getpid_1());
    vrn_puts_1(name, ".");
    vrn_puthex_1(name, r);
    if (name->failed) return 0;
    fd = vrn_open_1(name->p, 1 | vrn_O_CREAT_1 | vrn_O_EXCL_1 | vrn_O_NOFOLLOW_1 | vrn_O_NOCTTY_1 | vrn_O_CLOEXEC_1,
                    mode);
    if (fd < 0 && *vrn_errno_1() != vrn_EEXIST_1) break;
  }
  if (fd < 0) { vrn_fail_1(data, "cannot make ", name->p); return 0; }
  if ((exact && vrn_fchmod_1(fd, mode) != 0) || !vrn_write_all_1(fd, p, n)) {
    vrn_fail_1(data, "cannot write ", name->p);
    vrn_close_1(fd);
    vrn_unlink_1(name->p);
    return 0;
  }
  if (vrn_close_1(fd) != 0) {
    vrn_fail_1(data, "cannot write ", name->p);
    vrn_unlink_1(name->p);
    return 0;
  }
  return 1;
#else
  (void)base; (void)name; (void)mode; (void)exact; (void)p; (void)n;
  vrn_refuse_1(data, data, "the runtime does not know how to open files safely on this system");
  return 0;
#endif
}

/* Opens a file of the data file's without following a symbolic link or
   waiting on a FIFO or a device: for reading, or for reading, writing and
   locking, made when absent (make).  Anything but a regular file is
   refused.  Returns the descriptor; -1 after saying why; -2 when the file
   to read does not exist. */
vrn_cold_1 static int vrn_open_regular_1(const char *data, const char *path, int make, struct vrn_stat_1 *st) {
#ifdef vrn_open_flags_1
  struct vrn_stat_1 look;
  int fd;
  if (vrn_stat_1(-1, path, &look)) {
    if (look.known && look.type != vrn_S_IFREG_1) { vrn_refuse_1(data, path, vrn_type_name_1(look.type)); return -1; }
  } else if (*vrn_errno_1() != vrn_ENOENT_1) {
    vrn_fail_1(data, "cannot look at ", path);
    return -1;
  } else if (!make) {
    return -2;
  }
  fd = vrn_open_1(path, (make ? 2 | vrn_O_CREAT_1 : 0) | vrn_O_NOFOLLOW_1 | vrn_O_NONBLOCK_1 | vrn_O_NOCTTY_1 |
                            vrn_O_CLOEXEC_1, 0666);
  if (fd < 0) {
    if (!make && *vrn_errno_1() == vrn_ENOENT_1) return -2;
    if (*vrn_errno_1() == vrn_ELOOP_1) vrn_refuse_1(data, path, vrn_type_name_1(0120000u));
    else vrn_fail_1(data, "cannot open ", path);
    return -1;
  }
  if (!vrn_stat_1(fd, vrn_null_1, st) || (st->known && st->type != vrn_S_IFREG_1)) {
    vrn_refuse_1(data, path, vrn_type_name_1(st->known ? st->type : 0));
    vrn_close_1(fd);
    return -1;
  }
  return fd;
#else
  (void)make; (void)st;
  vrn_refuse_1(data, path, "the runtime does not know how to open files safely on this system");
  return -1;
#endif
}

/* The registry and the blocks change under this lock (never held on the
   path that counts).  0 when the calling thread holds it already (a signal
   handler that interrupted it). */
vrn_cold_1 static int vrn_lock_1(void) {
  vrn_size_1 self = vrn_self_1();
  while (__atomic_exchange_n(&vrn_blocks_busy_1, 1, __ATOMIC_ACQUIRE)) {
    if (__atomic_load_n(&vrn_blocks_owner_1, __ATOMIC_RELAXED) == self) return 0;
    vrn_sched_yield_1();
  }
  __atomic_store_n(&vrn_blocks_owner_1, self, __ATOMIC_RELAXED);
  return 1;
}

vrn_cold_1 static void vrn_unlock_1(void) {
  __atomic_store_n(&vrn_blocks_owner_1, (vrn_size_1)0, __ATOMIC_RELAXED);
  __atomic_store_n(&vrn_blocks_busy_1, 0, __ATOMIC_RELEASE);
}

/* What block b counted since it was last taken: added to to[] (with the
   lock held). */
vrn_cold_1 static void vrn_block_take_1(struct vrn_block_1 *b, vrn_u64_1 *to, int atomic) {
  unsigned long i;
  vrn_u64_1 v;
  for (i = 0; i < b->file->n; i++) {
    v = __atomic_load_n(&b->counts[i], __ATOMIC_RELAXED);
    if (v == b->taken[i]) continue;
    if (atomic) __atomic_fetch_add(&to[i], v - b->taken[i], __ATOMIC_RELAXED);
    else to[i] += v - b->taken[i];
    b->taken[i] = v;
  }
}

/* Unchains block b from vrn_blocks_1 (with the lock held). */
vrn_cold_1 static void vrn_block_drop_1(struct vrn_block_1 *b) {
  struct vrn_block_1 **p;
  for (p = &vrn_blocks_1; *p; p = &(*p)->next)
    if (*p == b) {
      *p = b->next;
      break;
    }
}

/* The end of a thread (returned, pthread_exit, cancelled): its blocks are
   added to their files' counters and freed. */
vrn_cold_1 static void vrn_thread_end_1(void *head) {
  struct vrn_block_1 *b, *mine;
  vrn_lock_1();
  for (b = (struct vrn_block_1 *)head; b; b = mine) {
    mine = b->mine;
    if (b->file) {
      vrn_block_take_1(b, (vrn_u64_1 *)b->file->counts, 1);
      *b->slot = (vrn_u64_1 *)b->file->counts;
      vrn_block_drop_1(b);
    }
    vrn_free_1(b->counts);
    vrn_free_1(b);
  }
  vrn_unlock_1();
}

/* A thread's first entry of a function of a file in count mode: the
   thread gets counters of its own, so that no two threads write one cache
   line.  Until then (and where the file is not registered yet, at
   start-up, or the system keeps no value of a thread for it) it counts in
   the file's counters, which the thread's pointer points to at first. */
vrn_cold_1 vrn_u64_1 *vrn_block_1(vrn_u64_1 *c, vrn_u64_1 **slot) {
#ifdef vrn_atfork_1
  struct vrn_file_1 *fl;
  struct vrn_block_1 *b = vrn_null_1;
  /* A signal handler that interrupted its own thread's first entry counts
     in the file's counters. */
  if (!__atomic_load_n(&vrn_keyed_1, __ATOMIC_ACQUIRE) || !vrn_lock_1()) return c;
  for (fl = vrn_files_1; fl && fl->counts != (void *)c; fl = fl->next) {}
  if (fl && !fl->flags) b = (struct vrn_block_1 *)vrn_calloc_1(1, sizeof *b);
  if (b) {
    b->counts = (vrn_u64_1 *)vrn_calloc_1(2 * (vrn_size_1)fl->n + 1, sizeof(vrn_u64_1));
    b->mine = (struct vrn_block_1 *)vrn_getspecific_1(vrn_key_1);
    if (!b->counts || vrn_setspecific_1(vrn_key_1, b) != 0) {
      vrn_free_1(b->counts);
      vrn_free_1(b);
      b = vrn_null_1;
    }
  }
  if (b) {
    b->taken = b->counts + fl->n;
    b->file = fl;
    b->slot = slot;
    b->next = vrn_blocks_1;
    vrn_blocks_1 = b;
    *slot = b->counts;
  }
  vrn_unlock_1();
  return b ? b->counts : c;
#else
  (void)slot;
  return c;
#endif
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

/* Merges the counts taken (sums) into the data file at path: reads it
   through its locked descriptor, sets aside a copy of a file that is not a
   data file (one of this user's only), writes the merged file as a new one
   with the old one's permissions and renames it over the old one.
   Returns 1 when the counts are written. */
vrn_cold_1 static int vrn_merge_1(const char *path, struct vrn_file_1 **files, vrn_u64_1 **sums, int *found,
                                  int nfiles) {
  struct vrn_buf_1 name = {vrn_null_1, 0, 0, 0}, base = {vrn_null_1, 0, 0, 0}, in = {vrn_null_1, 0, 0, 0},
                   out = {vrn_null_1, 0, 0, 0};
  struct vrn_stat_1 st;
  char chunk[8192];
  vrn_ssize_1 got;
  int fd = -1, lock = -1, j, ok = 0;
  unsigned mode;
  vrn_puts_1(&base, path);
  vrn_puts_1(&base, ".lock");
  if (base.failed) goto done;
  /* No lock is made beside what is no data file (/dev/null.lock). */
  if (vrn_stat_1(-1, path, &st) && st.known && st.type != vrn_S_IFREG_1) {
    vrn_refuse_1(path, path, vrn_type_name_1(st.type));
    goto done;
  }
  lock = vrn_open_regular_1(path, base.p, 1, &st);
  if (lock < 0) goto done;
  while (vrn_lockf_1(lock, vrn_F_LOCK_1, 0) < 0) {
    if (*vrn_errno_1() != vrn_EINTR_1) { vrn_fail_1(path, "cannot lock ", base.p); goto done; }
  }
  fd = vrn_open_regular_1(path, path, 0, &st);
  if (fd == -1) goto done;
  if (fd == -2) {
    st.known = 0;
    vrn_puts_1(&in, "vrcov-data\t1\n");
  }
  while (fd >= 0 && (got = vrn_read_1(fd, chunk, sizeof chunk)) != 0) {
    if (got < 0 && *vrn_errno_1() == vrn_EINTR_1) continue;
    if (got < 0) { vrn_fail_1(path, "cannot read ", path); goto done; }
    vrn_put_1(&in, chunk, (vrn_size_1)got);
  }
  vrn_puts_1(&in, "");
  mode = st.known ? st.mode & 0666u : 0666u;
  if (in.failed) goto done;
  if (!vrn_scan_1(in.p, in.p + in.len, files, sums, found, nfiles, vrn_null_1)) {
    if (!st.known || st.uid != vrn_geteuid_1()) {
      vrn_refuse_1(path, path, "it is not a coverage data file, and not one this user wrote: it is left as it is");
      goto done;
    }
    base.len = 0;
    vrn_puts_1(&base, path);
    vrn_puts_1(&base, ".corrupt.");
    if (base.failed) goto done;
    /* A copy is set aside, as private as the file; the file itself stays
       until the new one is renamed over it, so that its path never goes
       missing. */
    if (!vrn_new_file_1(path, base.p, &name, st.mode & 0666u, 1, in.p, in.len)) goto done;
    vrn_say_1(path, vrn_whence_1(), " is not a coverage data file; set aside as ", name.p, "");
    in.len = 0;
    vrn_puts_1(&in, "vrcov-data\t1\n");
  }
  vrn_scan_1(in.p, in.p + in.len, files, sums, found, nfiles, &out);
  for (j = 0; j < nfiles; j++)
    if (!found[j]) vrn_record_1(&out, files[j], sums[j]);
  base.len = 0;
  vrn_puts_1(&base, path);
  vrn_puts_1(&base, ".tmp.");
  if (out.failed || base.failed) goto done;
  if (!vrn_new_file_1(path, base.p, &name, mode, st.known, out.p, out.len)) goto done;
  if (vrn_rename_1(name.p, path) != 0) {
    vrn_fail_1(path, "cannot rename ", name.p);
    vrn_unlink_1(name.p);
  } else {
    ok = 1;
  }
done:
  if (!ok && (name.failed || base.failed || in.failed || out.failed)) vrn_refuse_1(path, path, "out of memory");
  if (fd >= 0) vrn_close_1(fd);
  if (lock >= 0) vrn_close_1(lock);
  vrn_free_1(name.p);
  vrn_free_1(base.p);
  vrn_free_1(in.p);
  vrn_free_1(out.p);
  return ok;
}

/* Adds the counts of every instrumented file of the process to the data
   file and sets them to zero.  One thread writes at a time: an early write
   while another thread writes returns at once; the end of the program, or
   of a shared library, waits for it.  The end's write keeps the others out
   for good, so that no write begins that the end of the process would cut
   short; the files unloaded after it write what was counted meanwhile, in
   the same thread.  A thread is not cancelled while it writes (it would
   keep the others out for good). */
vrn_cold_1 static void vrn_write_1_counts(int wait, int at_end) {
  struct vrn_file_1 *fl, **files = vrn_null_1;
  struct vrn_block_1 *b;
  vrn_u64_1 **own = vrn_null_1, **sums = vrn_null_1;
  int *found = vrn_null_1, nfiles = 0, j, ok = 0, memory = 1;
  vrn_size_1 self = vrn_self_1();
#ifdef vrn_atfork_1
  int cancel;
#endif
  if (!vrn_files_1) return;
  if (!(vrn_ended_1 && vrn_owner_1 == self)) {
    while (__atomic_exchange_n(&vrn_busy_1, 1, __ATOMIC_ACQUIRE)) {
      if (!wait || __atomic_load_n(&vrn_ended_1, __ATOMIC_ACQUIRE)) return;
      vrn_sched_yield_1();
    }
    vrn_owner_1 = self;
  }
#ifdef vrn_atfork_1
  vrn_setcancelstate_1(vrn_CANCEL_DISABLE_1, &cancel);
#endif
  if (vrn_setid_1) {
    /* Its caller chose the environment and the directory. */
    if (!vrn_end_failed_1)
      vrn_say_1("counts not written: a set-user-ID or set-group-ID program writes no data file unless built "
                "with VRN_SETID_DATA defined as its absolute path", "", "", "", "");
    vrn_end_failed_1 = 1;
    memory = 0;
    goto done;
  }
  for (fl = vrn_files_1; fl; fl = fl->next) nfiles++;
  files = (struct vrn_file_1 **)vrn_calloc_1((vrn_size_1)nfiles, sizeof *files);
  own = (vrn_u64_1 **)vrn_calloc_1((vrn_size_1)nfiles, sizeof *own);
  sums = (vrn_u64_1 **)vrn_calloc_1((vrn_size_1)nfiles, sizeof *sums);
  found = (int *)vrn_calloc_1((vrn_size_1)nfiles, sizeof *found);
  if (!files || !own || !sums || !found || !vrn_data_1) goto done;
  for (j = 0, fl = vrn_files_1; fl; fl = fl->next, j++) {
    files[j] = fl;
    own[j] = (vrn_u64_1 *)vrn_calloc_1(fl->n + 1, sizeof(vrn_u64_1));
    sums[j] = (vrn_u64_1 *)vrn_calloc_1(fl->n + 1, sizeof(vrn_u64_1));
    if (!own[j] || !sums[j]) goto done;
  }
  memory = 0;
  vrn_lock_1();
  for (j = 0; j < nfiles; j++) {
    vrn_take_1(files[j], own[j], 0);
    for (b = vrn_blocks_1; b; b = b->next)
      if (b->file == files[j]) vrn_block_take_1(b, own[j], 0);
    __builtin_memcpy(sums[j], own[j], files[j]->n * sizeof(vrn_u64_1));
  }
  vrn_unlock_1();
  ok = vrn_merge_1(vrn_data_1, files, sums, found, nfiles);
done:
  if (!ok && own)
    for (j = 0; j < nfiles; j++)
      if (own[j]) vrn_take_1(files[j], own[j], 1);
  if (memory) vrn_say_1("out of memory, counts not written", "", "", "", "");
  /* Files unloaded after the end do not try again what failed there. */
  if (at_end && !ok) vrn_end_failed_1 = 1;
  for (j = 0; j < nfiles; j++) {
    if (own) vrn_free_1(own[j]);
    if (sums) vrn_free_1(sums[j]);
  }
  vrn_free_1(files);
  vrn_free_1(own);
  vrn_free_1(sums);
  vrn_free_1(found);
  if (at_end) {
    __atomic_store_n(&vrn_ended_1, 1, __ATOMIC_RELEASE);
  } else if (!vrn_ended_1) {
    vrn_owner_1 = 0;
    __atomic_store_n(&vrn_busy_1, 0, __ATOMIC_RELEASE);
  }
#ifdef vrn_atfork_1
  vrn_setcancelstate_1(cancel, &cancel);
#endif
}

vrn_cold_1 void vrn_write_counts(void) { vrn_write_1_counts(0, 0); }

vrn_cold_1 void vrn_at_exit_1(void) { vrn_write_1_counts(1, 1); }

/* A child made by fork starts from zero: its parent writes what it counted
   before.  (glibc 2.34 and later hold pthread_atfork without -lpthread.) */
vrn_cold_1 static void vrn_child_1(void) {
  struct vrn_file_1 *f;
  struct vrn_block_1 *b;
  for (f = vrn_files_1; f; f = f->next)
    __builtin_memset(f->counts, 0, f->flags ? f->n : f->n * sizeof(vrn_u64_1));
  /* The blocks of the threads that the child has not, and of this one,
     hold the parent's counts. */
  for (b = vrn_blocks_1; b; b = b->next) __builtin_memcpy(b->taken, b->counts, b->file->n * sizeof(vrn_u64_1));
  vrn_blocks_busy_1 = 0;
  vrn_blocks_owner_1 = 0;
  vrn_busy_1 = 0;
  vrn_ended_1 = 0;
  vrn_owner_1 = 0;
}

/* A file leaves the registry when its code is unloaded (a shared library
   closed before the program ends, or the program's end, after the write):
   counts it still holds are written first, unless the write at the end
   failed already. */
vrn_cold_1 void vrn_unregister_1(struct vrn_file_1 *f) {
  struct vrn_file_1 **p;
  struct vrn_block_1 *b, *next;
  unsigned long i;
  if (!f->registered) return;
  /* The threads' blocks of a file whose code goes: their counts go to the
     file's counters; each thread frees its own when it ends. */
  vrn_lock_1();
  for (b = vrn_blocks_1; b; b = next) {
    next = b->next;
    if (b->file != f) continue;
    vrn_block_take_1(b, (vrn_u64_1 *)f->counts, 1);
    vrn_block_drop_1(b);
    b->file = vrn_null_1;
  }
  vrn_unlock_1();
  for (i = 0; i < f->n && !vrn_end_failed_1; i++)
    if (f->flags ? ((unsigned char *)f->counts)[i] != 0 : ((vrn_u64_1 *)f->counts)[i] != 0) {
      vrn_write_1_counts(1, 0);
      break;
    }
  vrn_lock_1();
  for (p = &vrn_files_1; *p; p = &(*p)->next)
    if (*p == f) {
      *p = f->next;
      break;
    }
  f->registered = 0;
#ifdef vrn_atfork_1
  /* No thread's end calls code that may go with this file. */
  if (!vrn_files_1 && vrn_keyed_1) {
    __atomic_store_n(&vrn_keyed_1, 0, __ATOMIC_RELEASE);
    vrn_key_delete_1(vrn_key_1);
  }
#endif
  vrn_unlock_1();
}

/* Whether the program runs with privileges its caller lacks (set-user-ID
   or set-group-ID, or file capabilities where the system tells). */
vrn_cold_1 static int vrn_privileged_1(void) {
#ifdef vrn_statx_1
  if (vrn_getauxval_1(23 /* AT_SECURE */)) return 1;
#endif
  return vrn_getuid_1() != vrn_geteuid_1() || vrn_getgid_1() != vrn_getegid_1();
}

/* VRN_DATA is read once, at start-up; a relative path is taken from the
   directory the program started in.  A privileged program reads no
   variable, and writes only where VRN_SETID_DATA said when it was built. */
vrn_cold_1 void vrn_register_1(struct vrn_file_1 *f) {
  const char *env, *(*setid)(void);
  char *cwd;
  vrn_size_1 size;
  struct vrn_buf_1 b = {vrn_null_1, 0, 0, 0};
  if (f->registered) return;
  f->registered = 1;
  if (!vrn_files_1) {
    vrn_setid_1 = vrn_privileged_1();
#ifdef vrn_statx_1
    env = vrn_secure_getenv_1("VRN_DATA");
#else
    env = vrn_setid_1 ? vrn_null_1 : vrn_getenv_1("VRN_DATA");
#endif
    vrn_data_given_1 = env && *env;
    setid = vrn_setid_data_1;
    if (vrn_setid_1 && setid && setid()[0] == '/') {
      env = setid();
      vrn_data_given_1 = 2;
      vrn_setid_1 = 0;
    }
    if (!vrn_data_given_1) env = "vrcov.data";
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
    if (!vrn_keyed_1 && vrn_key_create_1(&vrn_key_1, vrn_thread_end_1) == 0)
      __atomic_store_n(&vrn_keyed_1, 1, __ATOMIC_RELEASE);
#endif
  }
  vrn_lock_1();
  f->next = vrn_files_1;
  vrn_files_1 = f;
  vrn_unlock_1();
}
#ifdef __cplusplus
}
#endif
#endif
