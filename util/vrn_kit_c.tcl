# The C and C++ generator of the coverage kit (sourced by vrn_inst.tcl).
#
# The copy needs no build change: the file beginning declares the counters
# (nothing may be included there: it stands before the file's first
# directive, feature macros and include guards); the file end defines them,
# registers the file at start-up and carries the code that adds the counts
# of the whole process to the data file when the program ends.  Everything
# shared by several translation units is a weak symbol, so a program links
# one registry and one writer however many copies it holds, and a copied
# header included by several translation units keeps one set of counters.
#
# C++ probes are guarded by __builtin_is_constant_evaluated(), so that
# constexpr and consteval functions still evaluate at compile time.

# The probes are macros of the file beginning, so that one copy compiles
# as C and as C++ whatever -lang said.
proc vrn_c_hit {key mode counter} {
    return "vrn_${mode}_hit_1(vrn_${key}_c, $counter);"
}

# In C the entry is a declaration, so that a C90 body keeps its
# declarations before its statements.
proc vrn_c_entry {key mode counter} {
    return "vrn_${mode}_entry_1(vrn_${key}_e, vrn_${key}_c, $counter);"
}

# The position after the last ';' outside brackets, quotes and comments
# (the end of a C++17 init-statement), or 0.
proc vrn_c_init_end {text} {
    set depth 0
    set end 0
    set n [string length $text]
    for {set i 0} {$i < $n} {incr i} {
        set ch [string index $text $i]
        switch -- $ch {
            ( - \[ - \{ { incr depth }
            ) - \] - \} { incr depth -1 }
            ; { if {$depth == 0} { set end [expr {$i + 1}] } }
            \" - ' {
                for {incr i} {$i < $n} {incr i} {
                    set c2 [string index $text $i]
                    if {$c2 eq "\\"} { incr i } elseif {$c2 eq $ch} { break }
                }
            }
            / {
                set c2 [string index $text [expr {$i + 1}]]
                if {$c2 eq "/"} {
                    set e [string first "\n" $text $i]
                    set i [expr {$e < 0 ? $n : $e}]
                } elseif {$c2 eq "*"} {
                    set e [string first "*/" $text [expr {$i + 2}]]
                    set i [expr {$e < 0 ? $n : $e + 1}]
                }
            }
        }
    }
    return $end
}

# A C++ condition that declares a variable (T x = e, T* p = e, auto x{e}):
# a type, then a name, then '=' (not '==') or a brace.
proc vrn_c_declares {text} {
    return [regexp {^\s*(?:(?:::)?[A-Za-z_][\w:]*(?:\s*<.*>)?[\s*&]+)+[A-Za-z_]\w*\s*(?:=[^=]|\{)} $text]
}

# (vrn_language is the file's Language, kept by vrn_inst.tcl in a plain
# variable.)
proc vrn_c_uncountable {kind condition} {
    # A constant that is true stays a constant, so that the compiler still
    # sees an endless loop (and no missing return after it).
    if {[string length $condition] < 24 &&
        [regexp {^[\s(]*(?:[1-9][0-9]*[uUlL]*|0[xX]0*[1-9a-fA-F][0-9a-fA-F]*[uUlL]*|true|1 == 1)[\s)]*$} $condition]} {
        if {$condition eq "1 == 1" && $kind eq "For-Loop"} { return "the loop has no condition" }
        return "constant condition"
    }
    if {$::vrn_language == 1 && [string length $condition] < 400 &&
        ([string first "=" $condition] >= 0 || [string first "\{" $condition] >= 0)} {
        if {[string first ";" $condition] >= 0} {
            set condition [string range $condition [vrn_c_init_end $condition] end]
        }
        if {[vrn_c_declares $condition]} { return "the condition declares a variable" }
    }
    return ""
}

proc vrn_c_condition {key mode trueCounter falseCounter condition} {
    if {$::vrn_language == 1 && [string first ";" $condition] >= 0} {
        set e [vrn_c_init_end $condition]
        return "[string range $condition 0 [expr {$e - 1}]]vrn_${mode}_if_1(vrn_${key}_c) ([string range $condition $e end]) vrn_${mode}_then_1(vrn_${key}_c, $trueCounter, $falseCounter)"
    }
    return "vrn_${mode}_if_1(vrn_${key}_c) ($condition) vrn_${mode}_then_1(vrn_${key}_c, $trueCounter, $falseCounter)"
}

# The probe macros, once per translation unit.  A condition becomes
# vrn_M_if_1(c) (condition) vrn_M_then_1(c, t, f): in C a conditional
# expression; in C++ a call of a helper that receives the condition
# converted to bool (as the statement converts it) and counts only when the
# program runs, so that constexpr and consteval functions still evaluate at
# compile time (the helper is constexpr from C++14 on, where such a body may
# hold statements).  The condition itself is never a macro argument: its
# commas and directive lines stay as they are.
set vrn_c_macros {
#ifndef vrn_probes_1
#define vrn_probes_1
#ifdef __cplusplus
#define vrn_flags_extern_1 extern bool
#define vrn_flags_weak_1 __attribute__((weak)) bool
#else
#define vrn_flags_extern_1 __extension__ extern _Bool
#define vrn_flags_weak_1 __extension__ __attribute__((weak)) _Bool
#endif
#ifdef __cplusplus
extern "C++" {
#if __cplusplus >= 201402L
#define vrn_guard_1 __builtin_is_constant_evaluated() ||
#define vrn_constexpr_1 constexpr
#else
#define vrn_guard_1
#define vrn_constexpr_1
#endif
__extension__ inline vrn_constexpr_1 bool vrn_count_1(unsigned long long *c, bool v, unsigned long t,
                                                      unsigned long f) {
  return (void)(vrn_guard_1 c[v ? t : f]++), v;
}
__extension__ inline vrn_constexpr_1 bool vrn_atomic_1(unsigned long long *c, bool v, unsigned long t,
                                                       unsigned long f) {
  return (void)(vrn_guard_1 __atomic_fetch_add(&c[v ? t : f], 1, __ATOMIC_RELAXED)), v;
}
inline vrn_constexpr_1 bool vrn_flag_1(bool *c, bool v, unsigned long t, unsigned long f) {
  return (void)(vrn_guard_1 __builtin_expect(c[v ? t : f], 1) || (c[v ? t : f] = 1)), v;
}
}
#define vrn_count_if_1(c) vrn_count_1(c, static_cast<bool>(
#define vrn_atomic_if_1(c) vrn_atomic_1(c, static_cast<bool>(
#define vrn_flag_if_1(c) vrn_flag_1(c, static_cast<bool>(
#define vrn_count_then_1(c, t, f) ), t, f)
#define vrn_atomic_then_1(c, t, f) ), t, f)
#define vrn_flag_then_1(c, t, f) ), t, f)
#define vrn_count_hit_1(c, i) (void)vrn_count_1(c, true, i, i)
#define vrn_atomic_hit_1(c, i) (void)vrn_atomic_1(c, true, i, i)
#define vrn_flag_hit_1(c, i) (void)vrn_flag_1(c, true, i, i)
#define vrn_count_entry_1(e, c, i) vrn_count_hit_1(c, i)
#define vrn_atomic_entry_1(e, c, i) vrn_atomic_hit_1(c, i)
#define vrn_flag_entry_1(e, c, i) vrn_flag_hit_1(c, i)
#else
#define vrn_count_op_1(c, i) (c)[i]++
#define vrn_atomic_op_1(c, i) __atomic_fetch_add(&(c)[i], 1, __ATOMIC_RELAXED)
#define vrn_flag_op_1(c, i) (__builtin_expect((c)[i], 1) || ((c)[i] = 1))
#define vrn_count_if_1(c) (
#define vrn_atomic_if_1(c) (
#define vrn_flag_if_1(c) (
#define vrn_count_then_1(c, t, f) ? ((void)vrn_count_op_1(c, t), 1) : ((void)vrn_count_op_1(c, f), 0))
#define vrn_atomic_then_1(c, t, f) ? ((void)vrn_atomic_op_1(c, t), 1) : ((void)vrn_atomic_op_1(c, f), 0))
#define vrn_flag_then_1(c, t, f) ? ((void)vrn_flag_op_1(c, t), 1) : ((void)vrn_flag_op_1(c, f), 0))
#define vrn_count_hit_1(c, i) (void)vrn_count_op_1(c, i)
#define vrn_atomic_hit_1(c, i) (void)vrn_atomic_op_1(c, i)
#define vrn_flag_hit_1(c, i) (void)vrn_flag_op_1(c, i)
#define vrn_count_entry_1(e, c, i) char e __attribute__((unused)) = (char)((void)vrn_count_op_1(c, i), 0)
#define vrn_atomic_entry_1(e, c, i) char e __attribute__((unused)) = (char)((void)vrn_atomic_op_1(c, i), 0)
#define vrn_flag_entry_1(e, c, i) char e __attribute__((unused)) = (char)((void)vrn_flag_op_1(c, i), 0)
#endif
#endif}

# Flags are bools, not bytes of a character type: a store to a character
# type may change any object, which would keep the compiler from holding
# the program's values in registers across a probe.  Their test is marked
# as likely to find the flag set (SQLite's shell: +110 % without the mark,
# +45 % with it, +20 % in count mode).
proc vrn_c_file_beginning {key mode} {
    global vrn_c_macros
    set type [expr {$mode eq "flag" ? "vrn_flags_extern_1" : "__extension__ extern unsigned long long"}]
    # The macros go in as they are: a string map over them would cost more
    # than the rest of the file beginning.
    return "/* vrinst: coverage counters, defined at the end of the file */$vrn_c_macros[string map [list @T@ $type @K@ $key] {
#ifdef __cplusplus
extern "C" {
#endif
@T@ vrn_@K@_c[];
#ifdef __cplusplus
}
#endif}]"
}

# A C string literal holding text (octal escapes for every byte outside
# printable ASCII).
proc vrn_c_string {text} {
    # Most texts (hex digits, plain paths) need no escape.
    if {![regexp {[^ !#-/0-9:-> @-\[\]-~]} $text]} { return "\"$text\"" }
    set out "\""
    foreach b [split [encoding convertto utf-8 $text] ""] {
        scan $b %c code
        if {$b eq "\"" || $b eq "\\" || $b eq "?"} {
            append out "\\$b"
        } elseif {$code < 32 || $code > 126} {
            append out [format "\\%03o" $code]
        } else {
            append out $b
        }
    }
    return "$out\""
}

proc vrn_c_file_end {key identity mapPath mode counters} {
    global vrn_c_runtime
    set type [expr {$mode eq "flag" ? "vrn_flags_weak_1" : "__attribute__((weak)) vrn_u64_1"}]
    set flags [expr {$mode eq "flag" ? 1 : 0}]
    set map [list @K@ $key @T@ $type @N@ $counters @F@ $flags \
        @ID@ [vrn_c_string $identity] @MODE@ [vrn_c_string $mode] \
        @MAP@ [vrn_c_string [vrn_escape $mapPath]]]
    return "[string map $map {
#ifndef vrn_@K@_end
#define vrn_@K@_end
}]$vrn_c_runtime[string map $map {
#ifdef __cplusplus
extern "C" {
#endif
@T@ vrn_@K@_c[@N@];
__attribute__((weak)) struct vrn_file_1 vrn_@K@_file = {
  vrn_null_1, @ID@, @MODE@, @MAP@, @N@, @F@, (void *)vrn_@K@_c, 0
};
static void vrn_@K@_init(void) __attribute__((constructor(101)));
static void vrn_@K@_init(void) { vrn_register_1(&vrn_@K@_file); }
static void vrn_@K@_fini(void) __attribute__((destructor(101)));
static void vrn_@K@_fini(void) { vrn_unregister_1(&vrn_@K@_file); }
#ifdef __cplusplus
}
#endif
#endif}]"
}

# The registry and the writer, once per translation unit, weak across them.
# The headers come before the guard: a copied header that they include in
# turn must find the runtime either whole or not at all.
# The data file: docs/coverage-files.md.
set vrn_c_runtime {#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#if defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 34)
#include <pthread.h>
#endif
#ifndef vrn_runtime_1
#define vrn_runtime_1
#if defined(__cplusplus) && __cplusplus >= 201103L
#define vrn_null_1 nullptr
#else
#define vrn_null_1 0
#endif
#ifdef __cplusplus
extern "C" {
#endif
__extension__ typedef unsigned long long vrn_u64_1;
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
struct vrn_buf_1 { char *p; size_t len, cap; int failed; };
__attribute__((weak)) void vrn_register_1(struct vrn_file_1 *f);
__attribute__((weak)) void vrn_unregister_1(struct vrn_file_1 *f);
__attribute__((weak)) void vrn_write_counts(void);
__attribute__((weak)) void vrn_at_exit_1(void);
__attribute__((weak)) struct vrn_file_1 *vrn_files_1;
__attribute__((weak)) char *vrn_data_1;
__attribute__((weak)) int vrn_busy_1;

static void vrn_put_1(struct vrn_buf_1 *b, const char *s, size_t n) {
  size_t cap;
  char *q;
  if (b->failed) return;
  if (b->len + n + 1 > b->cap) {
    cap = b->cap ? b->cap : 4096;
    while (cap < b->len + n + 1) cap *= 2;
    q = (char *)realloc(b->p, cap);
    if (!q) { b->failed = 1; return; }
    b->p = q;
    b->cap = cap;
  }
  memcpy(b->p + b->len, s, n);
  b->len += n;
  b->p[b->len] = 0;
}

static void vrn_puts_1(struct vrn_buf_1 *b, const char *s) { vrn_put_1(b, s, strlen(s)); }

static void vrn_putu_1(struct vrn_buf_1 *b, vrn_u64_1 v) {
  char t[24];
  int i = 24;
  do { t[--i] = (char)('0' + (int)(v % 10)); v /= 10; } while (v);
  vrn_put_1(b, t + i, (size_t)(24 - i));
}

/* The end of the line that starts at pos, or 0 when no line feed ends it. */
static const char *vrn_eol_1(const char *s, const char *end) {
  return (const char *)memchr(s, '\n', (size_t)(end - s));
}

static int vrn_field_is_1(const char *s, const char *e, const char *text) {
  size_t n = strlen(text);
  return (size_t)(e - s) == n && memcmp(s, text, n) == 0;
}

/* Reads a decimal number of the text [s, e); 0 when it is not one. */
static int vrn_number_1(const char *s, const char *e, vrn_u64_1 *v) {
  if (s == e) return 0;
  *v = 0;
  for (; s < e; s++) {
    if (*s < '0' || *s > '9') return 0;
    *v = *v * 10 + (vrn_u64_1)(*s - '0');
  }
  return 1;
}

static void vrn_record_1(struct vrn_buf_1 *out, struct vrn_file_1 *fl, vrn_u64_1 *sum) {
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
static int vrn_scan_1(const char *s, const char *end, struct vrn_file_1 **files, vrn_u64_1 **sums,
                      int *found, int nfiles, struct vrn_buf_1 *out) {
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
      if (e - s >= 4 && memcmp(s, "end\t", 4) == 0) break;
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
      vrn_put_1(out, rec, (size_t)(s - rec));
    }
  }
  return 1;
}

static void vrn_fail_1(const char *what, const char *path) {
  fprintf(stderr, "vrinst coverage: %s %s: %s\n", what, path, strerror(errno));
}

/* Takes this process's counts (leaving zeros), or gives them back. */
static void vrn_take_1(struct vrn_file_1 *fl, vrn_u64_1 *own, int back) {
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
void vrn_write_counts(void) {
  struct vrn_file_1 *fl, **files = vrn_null_1;
  vrn_u64_1 **own = vrn_null_1, **sums = vrn_null_1;
  int *found = vrn_null_1, nfiles = 0, j, fd = -1, lock = -1, ok = 0;
  struct vrn_buf_1 path = {vrn_null_1, 0, 0, 0}, tmp = {vrn_null_1, 0, 0, 0}, in = {vrn_null_1, 0, 0, 0},
                   out = {vrn_null_1, 0, 0, 0};
  struct flock fl_lock;
  char chunk[8192];
  ssize_t got;
  size_t written;
  if (vrn_busy_1 || !vrn_files_1) return;
  vrn_busy_1 = 1;
  for (fl = vrn_files_1; fl; fl = fl->next) nfiles++;
  files = (struct vrn_file_1 **)calloc((size_t)nfiles, sizeof *files);
  own = (vrn_u64_1 **)calloc((size_t)nfiles, sizeof *own);
  sums = (vrn_u64_1 **)calloc((size_t)nfiles, sizeof *sums);
  found = (int *)calloc((size_t)nfiles, sizeof *found);
  if (!files || !own || !sums || !found) goto done;
  for (j = 0, fl = vrn_files_1; fl; fl = fl->next, j++) {
    files[j] = fl;
    own[j] = (vrn_u64_1 *)calloc(fl->n + 1, sizeof(vrn_u64_1));
    sums[j] = (vrn_u64_1 *)calloc(fl->n + 1, sizeof(vrn_u64_1));
    if (!own[j] || !sums[j]) goto done;
  }
  for (j = 0; j < nfiles; j++) {
    vrn_take_1(files[j], own[j], 0);
    memcpy(sums[j], own[j], files[j]->n * sizeof(vrn_u64_1));
  }
  vrn_puts_1(&path, vrn_data_1 ? vrn_data_1 : "vrcov.data");
  vrn_puts_1(&tmp, path.p);
  vrn_puts_1(&tmp, ".lock");
  if (path.failed || tmp.failed) goto done;
  lock = open(tmp.p, O_RDWR | O_CREAT, 0666);
  if (lock < 0) { vrn_fail_1("cannot open", tmp.p); goto done; }
  memset(&fl_lock, 0, sizeof fl_lock);
  fl_lock.l_type = F_WRLCK;
  fl_lock.l_whence = SEEK_SET;
  while (fcntl(lock, F_SETLKW, &fl_lock) < 0) {
    if (errno != EINTR) { vrn_fail_1("cannot lock", tmp.p); goto done; }
  }
  fd = open(path.p, O_RDONLY);
  if (fd < 0 && errno != ENOENT) { vrn_fail_1("cannot read", path.p); goto done; }
  if (fd >= 0) {
    while ((got = read(fd, chunk, sizeof chunk)) != 0) {
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) { vrn_fail_1("cannot read", path.p); goto done; }
      vrn_put_1(&in, chunk, (size_t)got);
    }
    close(fd);
    fd = -1;
  }
  vrn_puts_1(&in, "");
  if (in.failed) goto done;
  if (!vrn_scan_1(in.p, in.p + in.len, files, sums, found, nfiles, vrn_null_1)) {
    tmp.len = 0;
    vrn_puts_1(&tmp, path.p);
    vrn_puts_1(&tmp, ".corrupt.");
    vrn_putu_1(&tmp, (vrn_u64_1)getpid());
    if (tmp.failed) goto done;
    if (rename(path.p, tmp.p) != 0) { vrn_fail_1("cannot move aside", path.p); goto done; }
    fprintf(stderr, "vrinst coverage: %s is not a coverage data file; moved to %s\n", path.p, tmp.p);
    in.len = 0;
    vrn_puts_1(&in, "");
  }
  vrn_scan_1(in.p, in.p + in.len, files, sums, found, nfiles, &out);
  for (j = 0; j < nfiles; j++)
    if (!found[j]) vrn_record_1(&out, files[j], sums[j]);
  tmp.len = 0;
  vrn_puts_1(&tmp, path.p);
  vrn_puts_1(&tmp, ".tmp.");
  vrn_putu_1(&tmp, (vrn_u64_1)getpid());
  if (out.failed || tmp.failed) goto done;
  fd = open(tmp.p, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) { vrn_fail_1("cannot write", tmp.p); goto done; }
  for (written = 0; written < out.len;) {
    got = write(fd, out.p + written, out.len - written);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) { vrn_fail_1("cannot write", tmp.p); break; }
    written += (size_t)got;
  }
  if (close(fd) != 0 || written < out.len) {
    if (written == out.len) vrn_fail_1("cannot write", tmp.p);
    unlink(tmp.p);
  } else if (rename(tmp.p, path.p) != 0) {
    vrn_fail_1("cannot replace", path.p);
    unlink(tmp.p);
  } else {
    ok = 1;
  }
  fd = -1;
done:
  if (!ok && own)
    for (j = 0; j < nfiles; j++)
      if (own[j]) vrn_take_1(files[j], own[j], 1);
  if (!ok && (path.failed || tmp.failed || in.failed || out.failed || !files || !own || !sums || !found))
    fprintf(stderr, "vrinst coverage: out of memory, counts not written\n");
  if (fd >= 0) close(fd);
  if (lock >= 0) close(lock);
  for (j = 0; j < nfiles; j++) {
    if (own) free(own[j]);
    if (sums) free(sums[j]);
  }
  free(files);
  free(own);
  free(sums);
  free(found);
  free(path.p);
  free(tmp.p);
  free(in.p);
  free(out.p);
  vrn_busy_1 = 0;
}

void vrn_at_exit_1(void) { vrn_write_counts(); }

/* A child made by fork starts from zero: its parent writes what it counted
   before.  (glibc 2.34 and later hold pthread_atfork without -lpthread.) */
static void vrn_child_1(void) {
  struct vrn_file_1 *f;
  for (f = vrn_files_1; f; f = f->next)
    memset(f->counts, 0, f->flags ? f->n : f->n * sizeof(vrn_u64_1));
}

/* A file leaves the registry when its code is unloaded (a shared library
   closed before the program ends, or the program's end, after the write):
   counts it still holds are written first. */
void vrn_unregister_1(struct vrn_file_1 *f) {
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
void vrn_register_1(struct vrn_file_1 *f) {
  const char *env;
  char *cwd;
  size_t size;
  struct vrn_buf_1 b = {vrn_null_1, 0, 0, 0};
  if (f->registered) return;
  f->registered = 1;
  if (!vrn_files_1) {
    env = getenv("VRN_DATA");
    if (!env || !*env) env = "vrcov.data";
    if (env[0] != '/') {
      for (size = 256;; size *= 2) {
        cwd = (char *)malloc(size);
        if (!cwd) break;
        if (getcwd(cwd, size)) break;
        free(cwd);
        cwd = vrn_null_1;
        if (errno != ERANGE) break;
      }
      if (cwd) {
        vrn_puts_1(&b, cwd);
        vrn_puts_1(&b, "/");
        free(cwd);
      }
    }
    vrn_puts_1(&b, env);
    vrn_data_1 = b.failed ? vrn_null_1 : b.p;
    atexit(vrn_at_exit_1);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 34)
    pthread_atfork(vrn_null_1, vrn_null_1, vrn_child_1);
#endif
  }
  f->next = vrn_files_1;
  vrn_files_1 = f;
}
#ifdef __cplusplus
}
#endif
#endif}
