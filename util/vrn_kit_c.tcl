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

# The count of a case group or of a default stands after its labels where
# the original may have nothing but a macro that expands to nothing before
# the next label (SQLite's parser: case 6: yytestcase(yyruleno==6); case 7:
# ...): gcc is told that no fall-through from the count itself is to be
# reported.  A fall-through from the original's own statements still is.
proc vrn_c_label {text} {
    return "vrn_label_1 $text vrn_label_end_1"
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
    # Only an '=' right after a name and not before another '=' can be
    # there, so a condition whose every '=' belongs to a comparison and that
    # holds no brace declares nothing.  (The test spares most C++ files the
    # expression's compilation, 0.15 ms: a tenth of a small file's time.)
    if {[string first "\{" $text] < 0 && [string first "=" [string map {== "" != "" <= "" >= ""} $text]] < 0} {
        return 0
    }
    return [regexp {^\s*(?:(?:::)?[A-Za-z_][\w:]*(?:\s*<.*>)?[\s*&]+)+[A-Za-z_]\w*\s*(?:=[^=]|\{)} $text]
}

# (vrn_language is the file's Language, kept by vrn_inst.tcl in a plain
# variable.)
proc vrn_c_uncountable {kind condition} {
    global vrn_language
    # A constant that is true stays a constant, so that the compiler still
    # sees an endless loop (and no missing return after it).  (A letter,
    # '_', '>' or '-' that no such constant holds rules one out at once.)
    if {[string length $condition] < 24 && ![string match {*[-_>g-kmnopqsvwyzG-KMNOPQRSTVWYZ]*} $condition] &&
        [regexp {^[\s(]*(?:[1-9][0-9]*[uUlL]*|0[xX]0*[1-9a-fA-F][0-9a-fA-F]*[uUlL]*|true|1 == 1)[\s)]*$} $condition]} {
        if {$condition eq "1 == 1" && $kind eq "For-Loop"} { return "the loop has no condition" }
        return "constant condition"
    }
    if {$vrn_language == 1 && [string length $condition] < 400 &&
        ([string first "=" $condition] >= 0 || [string first "\{" $condition] >= 0)} {
        if {[string first ";" $condition] >= 0} {
            set condition [string range $condition [vrn_c_init_end $condition] end]
        }
        if {[vrn_c_declares $condition]} { return "the condition declares a variable" }
    }
    return ""
}

# Only a short condition, or one in C++ that holds '=' or '{', can be one
# vrn_c_uncountable refuses: the others are counted without asking it.
proc vrn_c_condition {key mode kind trueCounter falseCounter condition} {
    global vrn_language
    set init ""
    set n [string length $condition]
    if {($n < 24 && ![string match {*[-_>g-kmnopqsvwyzG-KMNOPQRSTVWYZ]*} $condition]) ||
        ($vrn_language == 1 && $n < 400 &&
         ([string first "=" $condition] >= 0 || [string first "\{" $condition] >= 0))} {
        if {[vrn_c_uncountable $kind $condition] ne ""} { return "" }
    }
    if {$vrn_language == 1 && [string first ";" $condition] >= 0} {
        set e [vrn_c_init_end $condition]
        set init [string range $condition 0 [expr {$e - 1}]]
        set condition [string range $condition $e end]
    }
    # A condition of more than one condition records its test vectors
    # (the words and, or: C++'s alternative tokens).
    if {$::vrn(mcdc) && ([string first "&&" $condition] >= 0 || [string first "||" $condition] >= 0 ||
                         ($vrn_language == 1 && [regexp {\m(?:and|or)\M} $condition]))} {
        set plan [vrn_mcdc_plan [expr {$vrn_language == 1 ? "C++" : "C"}] $condition]
        if {[dict get $plan form] ne "none"} {
            return "${init}[vrn_c_mcdc $key $mode $trueCounter $falseCounter $plan]"
        }
    }
    if {[string first "=" $condition] >= 0 &&
        [string first "=" [string map {== "" != "" <= "" >= ""} $condition]] >= 0} {
        # An assignment may be the condition: it is not put in parentheses,
        # which would silence gcc's -Wparentheses for it.
        return "${init}vrn_${mode}_if_1(vrn_${key}_c) vrn_set_1 $condition vrn_set_end_1 ? vrn_${mode}_set_then_1(vrn_${key}_c, $trueCounter, $falseCounter)"
    }
    return "${init}vrn_${mode}_if_1(vrn_${key}_c) ($condition) vrn_${mode}_then_1(vrn_${key}_c, $trueCounter, $falseCounter)"
}

# A decision of several conditions.  With vectors it is a statement
# expression that holds the number of the path its evaluation takes, one
# per evaluation (a recursive call, another thread, a decision evaluated in
# one of its conditions, an exception or a longjmp out of it each have
# their own): each condition, converted to a truth value as && and ||
# convert it, adds what its edge adds (vrn_mc_if_1 (c) vrn_mc_then_1(m,
# t, f)), and the decision's outcome counts its path besides its true or
# false outcome.  The conditions keep their order, their short circuits and
# their text; only the statement expression's variable is new.  Without
# vectors each condition counts its own true and false outcome as a decision
# does.
proc vrn_c_mcdc {key mode trueCounter falseCounter plan} {
    set c vrn_${key}_c
    set pieces [dict get $plan pieces]
    set n [expr {[llength $pieces] / 2}]
    set base [dict get $plan base]
    set vectors [expr {[dict get $plan form] eq "vectors"}]
    if {$vectors} { set adds [dict get $plan adds] }
    set text [lindex $pieces 0]
    for {set k 0} {$k < $n} {incr k} {
        set condition [lindex $pieces [expr {2 * $k + 1}]]
        if {$vectors} {
            append text "vrn_mc_if_1 ($condition) vrn_mc_then_1(vrn_m_1, [lindex $adds [expr {2 * $k}]], [lindex $adds [expr {2 * $k + 1}]])"
        } else {
            set ct [expr {$base + 2 * $k}]
            append text "vrn_${mode}_if_1($c) ($condition) vrn_${mode}_then_1($c, $ct, [expr {$ct + 1}])"
        }
        append text [lindex $pieces [expr {2 * $k + 2}]]
    }
    if {$vectors} {
        return "__extension__ (\{ unsigned vrn_m_1 = 0; vrn_${mode}_mif_1($c) ($text) vrn_${mode}_mthen_1($c, $trueCounter, $falseCounter, $base, vrn_m_1); \})"
    }
    return "vrn_${mode}_if_1($c) ($text) vrn_${mode}_then_1($c, $trueCounter, $falseCounter)"
}

# The probe macros, once per translation unit.  A condition becomes
# vrn_M_if_1(c) (condition) vrn_M_then_1(c, t, f): in C a conditional
# expression; in C++ a call of a helper that receives the condition
# converted to bool (as the statement converts it) and counts only when the
# program runs, so that constexpr and consteval functions still evaluate at
# compile time (the helper is constexpr from C++14 on, where such a body may
# hold statements).  The condition itself is never a macro argument: its
# commas and directive lines stay as they are.  A condition that may be an
# assignment (if (rc = f())) goes between vrn_set_1 and vrn_set_end_1
# instead of parentheses, so that gcc still warns about it as about the
# original: in C++ the cast converts it to bool as the statement does; in C
# it is the middle operand of (1 ? condition : 0), which gcc converts to a
# truth value with the conditional expression, where the parentheses would
# have marked it as meant.  The '?' after it stands in the copy's text, not
# in a macro: gcc's C warning names that '?', so its line is the
# condition's.
# In count and atomic mode a thread counts through a pointer of its own
# (vrn_K_c_t), which points at first to the file's counters: a function
# entry gives the thread counters of its own when it still points there
# (vrn_block_1 of the runtime, once per thread and file), so that the other
# probes neither test nor call anything and no two threads write one cache
# line.  Atomic mode adds atomically only while the pointer is the file's.
set vrn_c_macros {
#ifndef vrn_probes_1
#define vrn_probes_1
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 7
#define vrn_label_1 _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wimplicit-fallthrough\"")
#define vrn_label_end_1 _Pragma("GCC diagnostic pop")
#else
#define vrn_label_1
#define vrn_label_end_1
#endif
#ifdef __cplusplus
#define vrn_flags_extern_1 extern bool
#define vrn_flags_weak_1 __attribute__((weak)) bool
#else
#define vrn_flags_extern_1 __extension__ extern _Bool
#define vrn_flags_weak_1 __extension__ __attribute__((weak)) _Bool
#endif
#ifdef __cplusplus
extern "C" {
#endif
__extension__ __attribute__((weak)) unsigned long long *vrn_block_1(unsigned long long *, unsigned long long **);
#ifdef __cplusplus
}
#endif
#if defined(__PIE__) || !defined(__PIC__)
#define vrn_tls_1 __thread __attribute__((tls_model("local-exec")))
#else
#define vrn_tls_1 __thread
#endif
#if defined(__SANITIZE_THREAD__) && !defined(vrn_tsan_1)
#define vrn_tsan_1
#elif defined(__has_feature) && !defined(vrn_tsan_1)
#if __has_feature(thread_sanitizer)
#define vrn_tsan_1
#endif
#endif
#ifdef vrn_tsan_1
static __inline__ void vrn_bump_1(unsigned long long *p) {
  __atomic_store_n(p, __atomic_load_n(p, __ATOMIC_RELAXED) + 1, __ATOMIC_RELAXED);
}
#define vrn_count_at_1(s, i) vrn_bump_1(&(s)[i])
#else
#define vrn_count_at_1(s, i) (s)[i]++
#endif
#define vrn_count_own_1(c, s) (void)(__builtin_expect((s) == (c), 0) && vrn_block_1(c, &(s)))
#define vrn_atomic_at_1(c, s, i) (__builtin_expect((s) != (c), 1) ? (void)vrn_count_at_1(s, i) : (void)__atomic_fetch_add(&(c)[i], 1, __ATOMIC_RELAXED))
#ifdef __cplusplus
extern "C++" {
#if __cplusplus >= 201402L
#define vrn_guard_1 __builtin_is_constant_evaluated() ||
#define vrn_constexpr_1 constexpr
#else
#define vrn_guard_1
#define vrn_constexpr_1
#endif
__extension__ inline vrn_constexpr_1 bool vrn_count_e_1(unsigned long long *c, unsigned long long *&s,
                                                        unsigned long i) {
  return (void)(vrn_guard_1 (vrn_count_own_1(c, s), vrn_count_at_1(s, i), 0)), true;
}
__extension__ inline vrn_constexpr_1 bool vrn_count_1(unsigned long long *&s, bool v, unsigned long t,
                                                      unsigned long f) {
  return (void)(vrn_guard_1 (vrn_count_at_1(s, v ? t : f), 0)), v;
}
__extension__ inline vrn_constexpr_1 bool vrn_atomic_e_1(unsigned long long *c, unsigned long long *&s,
                                                         unsigned long i) {
  return (void)(vrn_guard_1 (vrn_count_own_1(c, s), vrn_atomic_at_1(c, s, i), 0)), true;
}
__extension__ inline vrn_constexpr_1 bool vrn_atomic_1(unsigned long long *c, unsigned long long *&s, bool v,
                                                       unsigned long t, unsigned long f) {
  return (void)(vrn_guard_1 (vrn_atomic_at_1(c, s, v ? t : f), 0)), v;
}
inline vrn_constexpr_1 bool vrn_flag_1(bool *c, bool v, unsigned long t, unsigned long f) {
  return (void)(vrn_guard_1 __builtin_expect(c[v ? t : f], 1) || (c[v ? t : f] = 1)), v;
}
}
#define vrn_count_if_1(c) vrn_count_1(c##_t, static_cast<bool>(
#define vrn_atomic_if_1(c) vrn_atomic_1(c, c##_t, static_cast<bool>(
#define vrn_flag_if_1(c) vrn_flag_1(c, static_cast<bool>(
#define vrn_count_then_1(c, t, f) ), t, f)
#define vrn_atomic_then_1(c, t, f) ), t, f)
#define vrn_flag_then_1(c, t, f) ), t, f)
#define vrn_count_hit_1(c, i) (void)vrn_count_1(c##_t, true, i, i)
#define vrn_atomic_hit_1(c, i) (void)vrn_atomic_1(c, c##_t, true, i, i)
#define vrn_flag_hit_1(c, i) (void)vrn_flag_1(c, true, i, i)
#define vrn_count_entry_1(e, c, i) (void)vrn_count_e_1(c, c##_t, i)
#define vrn_atomic_entry_1(e, c, i) (void)vrn_atomic_e_1(c, c##_t, i)
#define vrn_flag_entry_1(e, c, i) vrn_flag_hit_1(c, i)
#define vrn_set_1
#define vrn_set_end_1 )
#define vrn_count_set_then_1(c, t, f) true : false, t, f)
#define vrn_atomic_set_then_1(c, t, f) true : false, t, f)
#define vrn_flag_set_then_1(c, t, f) true : false, t, f)
#else
#define vrn_set_1 (1 ?
#define vrn_set_end_1 : 0)
#define vrn_count_set_then_1(c, t, f) ((void)vrn_count_op_1(c, t), 1) : ((void)vrn_count_op_1(c, f), 0))
#define vrn_atomic_set_then_1(c, t, f) ((void)vrn_atomic_op_1(c, t), 1) : ((void)vrn_atomic_op_1(c, f), 0))
#define vrn_flag_set_then_1(c, t, f) ((void)vrn_flag_op_1(c, t), 1) : ((void)vrn_flag_op_1(c, f), 0))
#define vrn_count_op_1(c, i) vrn_count_at_1(c##_t, i)
#define vrn_atomic_op_1(c, i) vrn_atomic_at_1(c, c##_t, i)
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
#define vrn_count_entry_1(e, c, i) char e __attribute__((unused)) = (char)(vrn_count_own_1(c, c##_t), (void)vrn_count_op_1(c, i), 0)
#define vrn_atomic_entry_1(e, c, i) char e __attribute__((unused)) = (char)(vrn_count_own_1(c, c##_t), (void)vrn_atomic_op_1(c, i), 0)
#define vrn_flag_entry_1(e, c, i) char e __attribute__((unused)) = (char)((void)vrn_flag_op_1(c, i), 0)
#endif
#endif}

# The probes of the test vectors, with a guard of their own: a translation
# unit may hold copies made with and without them.
set vrn_c_mcdc_macros {
#ifndef vrn_mcdc_probes_1
#define vrn_mcdc_probes_1
#ifdef __cplusplus
extern "C++" {
inline vrn_constexpr_1 bool vrn_mc_1(bool v, unsigned &m, unsigned t, unsigned f) {
  return (void)(m += v ? t : f), v;
}
__extension__ inline vrn_constexpr_1 bool vrn_count_m_1(unsigned long long *&s, bool v, unsigned long t,
                                                        unsigned long f, unsigned long b, const unsigned &m) {
  return (void)(vrn_guard_1 (vrn_count_at_1(s, v ? t : f), vrn_count_at_1(s, b + m), 0)), v;
}
__extension__ inline vrn_constexpr_1 bool vrn_atomic_m_1(unsigned long long *c, unsigned long long *&s, bool v,
                                                         unsigned long t, unsigned long f, unsigned long b,
                                                         const unsigned &m) {
  return (void)(vrn_guard_1 (vrn_atomic_at_1(c, s, v ? t : f), vrn_atomic_at_1(c, s, b + m), 0)), v;
}
inline vrn_constexpr_1 bool vrn_flag_m_1(bool *c, bool v, unsigned long t, unsigned long f, unsigned long b,
                                         const unsigned &m) {
  return (void)(vrn_guard_1 ((void)(__builtin_expect(c[v ? t : f], 1) || (c[v ? t : f] = 1)),
                             __builtin_expect(c[b + m], 1) || (c[b + m] = 1))), v;
}
}
#define vrn_mc_if_1 vrn_mc_1(static_cast<bool>(
#define vrn_mc_then_1(m, t, f) ), m, t, f)
#define vrn_count_mif_1(c) vrn_count_m_1(c##_t, static_cast<bool>(
#define vrn_atomic_mif_1(c) vrn_atomic_m_1(c, c##_t, static_cast<bool>(
#define vrn_flag_mif_1(c) vrn_flag_m_1(c, static_cast<bool>(
#define vrn_count_mthen_1(c, t, f, b, m) ), t, f, b, m)
#define vrn_atomic_mthen_1(c, t, f, b, m) ), t, f, b, m)
#define vrn_flag_mthen_1(c, t, f, b, m) ), t, f, b, m)
#else
#define vrn_mc_if_1 (
#define vrn_mc_then_1(m, t, f) ? ((m) += (t), 1) : ((m) += (f), 0))
#define vrn_count_mif_1(c) (
#define vrn_atomic_mif_1(c) (
#define vrn_flag_mif_1(c) (
#define vrn_count_mthen_1(c, t, f, b, m) ? ((void)vrn_count_op_1(c, t), (void)vrn_count_op_1(c, (b) + (m)), 1) : ((void)vrn_count_op_1(c, f), (void)vrn_count_op_1(c, (b) + (m)), 0))
#define vrn_atomic_mthen_1(c, t, f, b, m) ? ((void)vrn_atomic_op_1(c, t), (void)vrn_atomic_op_1(c, (b) + (m)), 1) : ((void)vrn_atomic_op_1(c, f), (void)vrn_atomic_op_1(c, (b) + (m)), 0))
#define vrn_flag_mthen_1(c, t, f, b, m) ? ((void)vrn_flag_op_1(c, t), (void)vrn_flag_op_1(c, (b) + (m)), 1) : ((void)vrn_flag_op_1(c, f), (void)vrn_flag_op_1(c, (b) + (m)), 0))
#endif
#endif}

# Flags are bools, not bytes of a character type: a store to a character
# type may change any object, which would keep the compiler from holding
# the program's values in registers across a probe.  Their test is marked
# as likely to find the flag set (SQLite's shell: +110 % without the mark,
# +45 % with it, +20 % in count mode).
proc vrn_c_file_beginning {key mode} {
    global vrn_c_macros vrn_c_mcdc_macros
    set macros $vrn_c_macros
    if {$::vrn(mcdc)} { append macros $vrn_c_mcdc_macros }
    set type [expr {$mode eq "flag" ? "vrn_flags_extern_1" : "__extension__ extern unsigned long long"}]
    # In count and atomic mode each thread counts through a pointer of its
    # own (vrn_block_1 in the runtime).
    set own [expr {$mode ne "flag" ? "\n__extension__ extern __attribute__((weak)) vrn_tls_1 unsigned long long *vrn_${key}_c_t;" : ""}]
    # The macros go in as they are: a string map over them would cost more
    # than the rest of the file beginning.
    return "/* vrinst: coverage counters, defined at the end of the file */$macros[string map [list @T@ $type @K@ $key @OWN@ $own] {
#ifdef __cplusplus
extern "C" {
#endif
@T@ vrn_@K@_c[];@OWN@
#ifdef __cplusplus
}
#endif}]"
}

# A C string literal holding bytes, a character for each (a file name as
# vrinst gives it), with octal escapes for every byte outside printable
# ASCII.
proc vrn_c_string {bytes} {
    # Most texts (hex digits, plain paths) need no escape.
    if {![regexp {[^ !#-/0-9:-> @-\[\]-~]} $bytes]} { return "\"$bytes\"" }
    set out "\""
    foreach b [split $bytes ""] {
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

# `markers`: the marker of each clause that holds counters, and the
# clause's counter (see PreprocessorClause in vrn_inst.tcl).
proc vrn_c_file_end {key identity mapPath mode counters {markers {}}} {
    set type [expr {$mode eq "flag" ? "vrn_flags_weak_1" : "__attribute__((weak)) vrn_u64_1"}]
    set flags [expr {$mode eq "flag" ? 1 : 0}]
    set own [expr {$mode ne "flag" ? "\n__attribute__((weak)) vrn_tls_1 vrn_u64_1 *vrn_${key}_c_t = vrn_${key}_c;" : ""}]
    set map [list @K@ $key @T@ $type @N@ $counters @F@ $flags \
        @ID@ [vrn_c_string $identity] @MODE@ [vrn_c_string $mode] \
        @MAP@ [vrn_c_string [vrn_escape $mapPath]] @OWN@ $own @CLAUSES@ [vrn_c_clauses $key $mode $markers]]
    return "[string map $map {
#ifndef vrn_@K@_end
#define vrn_@K@_end
}][vrn_c_runtime][string map $map {
#ifdef __cplusplus
extern "C" {
#endif
@T@ vrn_@K@_c[@N@];@OWN@
__attribute__((weak)) struct vrn_file_1 vrn_@K@_file = {
  vrn_null_1, @ID@, @MODE@, @MAP@, @N@, @F@, (void *)vrn_@K@_c, 0
};
static void vrn_@K@_init(void) __attribute__((constructor(101)));
static void vrn_@K@_init(void) {@CLAUSES@ vrn_register_1(&vrn_@K@_file); }
static void vrn_@K@_fini(void) __attribute__((destructor(101)));
static void vrn_@K@_fini(void) { vrn_unregister_1(&vrn_@K@_file); }
#ifdef __cplusplus
}
#endif
#endif}]"
}

# What the start-up of a translation unit counts: each clause it compiled.
proc vrn_c_clauses {key mode markers} {
    set text ""
    foreach {marker counter} $markers {
        append text "\n#ifdef $marker\n  vrn_${mode}_hit_1(vrn_${key}_c, $counter);\n#endif"
    }
    if {$text ne ""} { append text "\n" }
    return $text
}

# The registry and the writer, once per translation unit, weak across them
# (their C text is vrn_kit_c_runtime.c, beside this file, read as data when
# a file ends).  They stand after the program's code, which may declare
# library functions with types of its own (a configure probe's
# `char pthread_create();`) or define macros named like them: so no header
# that declares functions comes in, and the runtime calls the library
# through declarations of its own, bound to the library's symbols by
# assembler names.  <limits.h> declares no function (configure probes
# include it for that reason) and tells glibc.  Every translation unit
# compiles them and a process runs them once: where their compiled form
# (below) cannot serve, they are cold and compiled without optimisation (a
# 1-line file compiles in 0.05 s instead of 0.21 s at -O2; with the compiled
# form in 0.03 s, the original in 0.02 s).  The data file:
# docs/coverage-files.md.
set vrn_c_dir [file dirname [info script]]

proc vrn_c_runtime_text {} {
    set f [open [file join $::vrn_c_dir vrn_kit_c_runtime.c]]
    set text [read -nonewline $f]
    close $f
    return $text
}

# The functions compiled once, for x86-64 Linux with glibc 2.34 or later
# (util/vrn_runtime_blob.py writes vrn_kit_c_blob.txt from the runtime's
# text): their machine code and data as assembler data directives, which
# take a fraction of the time the functions take to compile even without
# optimisation.  The code is position-independent and reaches every symbol
# outside it through a table of addresses of its own, so that it links into
# programs, PIEs, static programs and shared libraries, whatever the
# assembler syntax.  The first copy in an assembler input (an LTO unit
# holds several) defines the functions and the registry's variables; the
# assembler skips the others.  The compiled form goes into the copies only
# while it was made from the runtime's current text (the file's first line
# holds that text's CRC-32, then where its functions begin and where its
# tail begins); the C text stays beside it for other targets, sanitizers
# that must see the code, and -Dvrn_no_blob_1.
proc vrn_c_runtime {} {
    set text [vrn_c_runtime_text]
    if {[catch {open [file join $::vrn_c_dir vrn_kit_c_blob.txt]} f]} { return $text }
    lassign [split [gets $f] " "] crc functions tail
    set current [expr {[zlib crc32 $text] == $crc}]
    # (The directives are ASCII: their bytes are their characters.)
    if {$current} {
        fconfigure $f -translation binary
        set blob [read -nonewline $f]
    }
    close $f
    if {!$current} { return $text }
    # (A string map would take the blob's characters one by one.)
    return "[string range $text 0 $functions-1]
#if defined(__has_feature) && !defined(vrn_no_blob_1)
#if __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define vrn_no_blob_1
#endif
#endif
#if defined(__x86_64__) && !defined(__ILP32__) && defined(__linux__) && defined(__ELF__)
#if defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 34) && !defined(__code_model_large__)
#if !defined(__SANITIZE_THREAD__) && !defined(vrn_no_blob_1)
#define vrn_blob_1
#endif
#endif
#endif
#ifdef vrn_blob_1
$blob
#else
[string range $text $functions $tail-1]#endif
[string range $text $tail end]"
}
