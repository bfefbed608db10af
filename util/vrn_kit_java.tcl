# The Java half of the coverage kit: the texts that make a Java copy count.
#
# vrn_inst.tcl keeps the map and numbers the counters; the procedures here
# only say what Java text counts a counter, replaces a condition, and holds
# the counters at the end of the file.  Every counter lives in one
# package-private top-level class per file, Vrn_<key>, written after the last
# token of the copy; it also writes the counts out when the JVM ends.  The
# copy needs no library and no build change: only java.lang, java.io,
# java.nio.file and java.nio.channels are used (java.util.concurrent.atomic in atomic mode),
# and nothing at all while the JVM boots, so that the JDK's own java.util
# can be instrumented and run.

# The counters of the counter class, by mode: their type, how they are made,
# how the writer reads counter i, and how enter(i) counts it.
proc vrn_java_store {mode} {
    switch -- $mode {
        count {
            return [dict create type "long\[\]" new "new long\[%N%\]" \
                        get "c\[i\]" \
                        entertype long enter "return c\[i\]++;"]
        }
        atomic {
            return [dict create type "java.util.concurrent.atomic.AtomicLongArray" \
                        new "new java.util.concurrent.atomic.AtomicLongArray(%N%)" \
                        get "c.get(i)" \
                        entertype long enter "return c.getAndIncrement(i);"]
        }
        flag {
            return [dict create type "byte\[\]" new "new byte\[%N%\]" \
                        get "(c\[i\] != 0 ? 1 : 0)" \
                        entertype boolean enter "if (c\[i\] == 0) \{ c\[i\] = 1; \} return true;"]
        }
    }
    error "vrn_kit_java: unknown mode \"$mode\""
}

# An expression of type boolean that counts counter n; its value is of no use.
proc vrn_java_bump {key mode n} {
    set k "Vrn_$key.c"
    switch -- $mode {
        count  { return "++$k\[$n\] != 0" }
        atomic { return "$k.getAndIncrement($n) != 0" }
        flag   { return "($k\[$n\] != 0 || ($k\[$n\] = 1) != 0)" }
    }
    error "vrn_kit_java: unknown mode \"$mode\""
}

# An expression of type boolean that takes one from counter from and adds one
# to counter to (count and atomic modes only).
proc vrn_java_move {key mode from to} {
    set k "Vrn_$key.c"
    switch -- $mode {
        count  { return "(--$k\[$from\] | ++$k\[$to\]) != 0" }
        atomic { return "($k.getAndDecrement($from) | $k.getAndIncrement($to)) != 0" }
    }
    error "vrn_kit_java: no move in mode \"$mode\""
}

proc vrn_java_file_beginning {key mode} {
    # The text stands between the package line and the imports: nothing but
    # a comment may go there.
    return ""
}

# A statement that counts: the declaration of a local variable that nothing
# reads, vrn$<counter>.  A declaration, unlike an expression statement, is
# also valid among the members of a class (see vrn_java_entry).  In flag
# mode the byte is tested first, so that threads running the same code do
# not write one cache line over and over.
proc vrn_java_hit {key mode counter} {
    return "[vrn_java_local $mode $counter] = [vrn_java_count $key $mode $counter];"
}

# A function's entry also registers the write-out at exit while that is not
# done yet (see the counter class): the test of one static flag.
proc vrn_java_entry {key mode counter} {
    set count [vrn_java_count $key $mode $counter]
    return "[vrn_java_local $mode $counter] = Vrn_$key.armed ? $count : Vrn_$key.enter($counter);"
}

proc vrn_java_local {mode counter} {
    return "[expr {$mode eq "flag" ? "boolean" : "long"}] vrn\$$counter"
}

proc vrn_java_count {key mode counter} {
    switch -- $mode {
        count  { return "Vrn_$key.c\[$counter\]++" }
        atomic { return "Vrn_$key.c.getAndIncrement($counter)" }
        flag   { return [vrn_java_bump $key $mode $counter] }
    }
    error "vrn_kit_java: unknown mode \"$mode\""
}

# Whether the condition binds pattern variables (o instanceof Foo f,
# o instanceof Point(int x, int y)).
proc vrn_java_has_pattern {condition} {
    return [regexp {\minstanceof\s+(final\s+)?[A-Za-z_$][A-Za-z0-9_$.]*\s*(<[^()]*>)?\s*(\[\s*\]\s*)*([A-Za-z_$(])} $condition]
}

# Which outcome of the condition its pattern variables are used after: true
# for c, a && b, o instanceof T t; false for !c and a || b.
proc vrn_java_binds_when {condition} {
    set c [string trim $condition]
    while 1 {
        # Strip parentheses around the whole text, and one leading !
        # before a whole parenthesised text (which turns the answer).
        if {[string index $c 0] eq "(" && [vrn_java_group_end $c 0] == [string length $c] - 1} {
            set c [string trim [string range $c 1 end-1]]
            continue
        }
        if {[string index $c 0] eq "!"} {
            set rest [string trim [string range $c 1 end]]
            if {[string index $rest 0] eq "(" && [vrn_java_group_end $rest 0] == [string length $rest] - 1} {
                return [expr {[vrn_java_binds_when $rest] eq "true" ? "false" : "true"}]
            }
        }
        break
    }
    if {[vrn_java_top_level_or $c]} { return false }
    return true
}

# The index of the parenthesis closing the one at index i, or -1.  String and
# character literals are skipped.
proc vrn_java_group_end {text i} {
    set depth 0
    set n [string length $text]
    for {} {$i < $n} {incr i} {
        set ch [string index $text $i]
        switch -- $ch {
            ( { incr depth }
            ) { incr depth -1; if {$depth == 0} { return $i } }
            \" - ' { set i [vrn_java_literal_end $text $i] }
        }
    }
    return -1
}

proc vrn_java_literal_end {text i} {
    set q [string index $text $i]
    set n [string length $text]
    for {incr i} {$i < $n} {incr i} {
        set ch [string index $text $i]
        if {$ch eq "\\"} { incr i; continue }
        if {$ch eq $q} { return $i }
    }
    return $n
}

proc vrn_java_top_level_or {text} {
    set depth 0
    set n [string length $text]
    for {set i 0} {$i < $n} {incr i} {
        set ch [string index $text $i]
        switch -- $ch {
            ( { incr depth }
            ) { incr depth -1 }
            \" - ' { set i [vrn_java_literal_end $text $i] }
            | { if {$depth == 0 && [string index $text [expr {$i + 1}]] eq "|"} { return 1 } }
        }
    }
    return 0
}

# The expression that replaces a condition.  The Java compiler must see the
# same program: the same definite assignment and unassignment after the
# condition when true and when false, and the same pattern variables.
#
#   (c) ? (count t || true) : (count f && false)
#
# keeps what is definitely assigned after c when true and when false, since
# a constant false is "assigned when true" and a constant true "assigned when
# false" for every variable.  A conditional expression introduces no pattern
# variable, though; a condition that binds one is counted with && or || at
# the top, whichever keeps the side its variables are used on:
#
#   (count f || true) && (c) && (move f to t || true)   for when-true bindings
#   (count t && false) || (c) || (move t to f && false)  for when-false bindings
proc vrn_java_condition {key mode kind trueCounter falseCounter condition} {
    if {[vrn_java_uncountable $kind $condition] ne ""} { return "" }
    # A decision of several conditions records its test vectors, or each
    # condition's outcomes (see vrn_java_mcdc).
    if {$::vrn(mcdc) && ([string first "&&" $condition] >= 0 || [string first "||" $condition] >= 0)} {
        set pattern [vrn_java_has_pattern $condition]
        set form [expr {$pattern || [vrn_java_release] < 14 ? "conditions" : ""}]
        set plan [vrn_mcdc_plan Java $condition $form]
        if {[dict get $plan form] ne "none"} {
            return [vrn_java_mcdc $key $mode $trueCounter $falseCounter $plan]
        }
    }
    return [vrn_java_outcomes $key $mode $trueCounter $falseCounter $condition]
}

# The shapes that count a condition's true and false outcome (a decision's,
# or one condition's of a decision).
proc vrn_java_outcomes {key mode trueCounter falseCounter condition} {
    set t [vrn_java_bump $key $mode $trueCounter]
    set f [vrn_java_bump $key $mode $falseCounter]
    if {![vrn_java_has_pattern $condition]} {
        return "(($condition) ? ($t || true) : ($f && false))"
    }
    if {[vrn_java_binds_when $condition]} {
        set move [vrn_java_move $key $mode $falseCounter $trueCounter]
        return "(($f || true) && ($condition) && ($move || true))"
    }
    set move [vrn_java_move $key $mode $trueCounter $falseCounter]
    return "(($t && false) || ($condition) || ($move && false))"
}

# The Java release the copies are compiled for (VRN_JAVA_RELEASE, which
# vrjavac sets from javac's --release or -source; 1.8 is 8); unset, one
# with switch expressions.
proc vrn_java_release {} {
    if {[info exists ::env(VRN_JAVA_RELEASE)] && [regexp {^(?:1\.)?([0-9]+)$} $::env(VRN_JAVA_RELEASE) -> r]} {
        return [scan $r %d]
    }
    return 14
}

# A decision of several conditions.  Java has no statement expression, but
# a switch expression holds a block, and so a local of the decision's own
# evaluation (a recursive call, another thread, an exception thrown out of
# a condition each have their own): the number of the path the evaluation
# takes, to which each condition adds what its edge adds.
#
#   switch (0) { default -> { int vrn$m<d> = 0;
#       yield (D') ? (count t & count path || true) : (count f & count path && false); } }
#
# where each condition c of D becomes
#
#   ((c) ? <true edge> : ((vrn$m<d> += a) < 0 && false))
#
# (a true edge adds nothing).  The shapes are the decision's own: javac sees
# what is definitely assigned after each condition, and after the decision,
# when true and when false, as in the original (a switch expression's is
# what its yield's expression has).  The local's name holds the decision's
# number: Java forbids a local that hides another, as one of a decision
# inside a lambda inside a condition would.  A switch expression introduces
# no pattern variable, though, and needs Java 14: a decision that binds one,
# or one compiled for an earlier release, counts each condition's true and
# false outcome with the shapes of vrn_java_outcomes (the "conditions" form).
proc vrn_java_mcdc {key mode trueCounter falseCounter plan} {
    set pieces [dict get $plan pieces]
    set n [expr {[llength $pieces] / 2}]
    set base [dict get $plan base]
    set vectors [expr {[dict get $plan form] eq "vectors"}]
    if {$vectors} {
        set adds [dict get $plan adds]
        set m "vrn\$m$::vrn(mcdcdecision)"
    }
    set text [lindex $pieces 0]
    for {set k 0} {$k < $n} {incr k} {
        set condition [lindex $pieces [expr {2 * $k + 1}]]
        if {$vectors} {
            set edges {}
            foreach add [lrange $adds [expr {2 * $k}] [expr {2 * $k + 1}]] value {true false} {
                if {$add == 0} {
                    lappend edges $value
                } elseif {$value} {
                    lappend edges "(($m += $add) >= 0 || true)"
                } else {
                    lappend edges "(($m += $add) < 0 && false)"
                }
            }
            append text "(($condition) ? [lindex $edges 0] : [lindex $edges 1])"
        } else {
            set ct [expr {$base + 2 * $k}]
            append text [vrn_java_outcomes $key $mode $ct [expr {$ct + 1}] $condition]
        }
        append text [lindex $pieces [expr {2 * $k + 2}]]
    }
    if {!$vectors} { return [vrn_java_outcomes $key $mode $trueCounter $falseCounter $text] }
    set t [vrn_java_bump $key $mode $trueCounter]
    set f [vrn_java_bump $key $mode $falseCounter]
    set path [vrn_java_bump $key $mode "$base + $m"]
    return "switch (0) \{ default -> \{ int $m = 0; yield ($text) ? ($t & $path || true) : ($f & $path && false); \} \}"
}

# Why a condition cannot be counted, or "" when it can.  A constant condition
# (while (true), for (;;), whose probe receives 1 == 1) must stay a constant
# expression: reachability and definite assignment depend on it.  Named
# constants cannot be told from variables by their text; see the guide.
proc vrn_java_uncountable {kind condition} {
    set rest [regsub -all {\m(true|false)\M} $condition ""]
    set rest [regsub -all {\m(0[xX][0-9a-fA-F_]+|0[bB][01_]+|[0-9][0-9_]*(\.[0-9_]*)?([eE][+-]?[0-9]+)?)[lLfFdD]?\M} $rest ""]
    if {[string trim $condition] ne "" && [regexp {^[][\s()!&|^=<>+*/%~?:.-]*$} $rest]} {
        if {$condition eq "1 == 1" && $kind eq "For-Loop"} { return "the loop has no condition" }
        return "constant condition"
    }
    # A name in capitals alone (RUNNING, !Config.DEBUG) is taken for a named
    # constant: counted, while (RUNNING) would let the code after the loop
    # be reached, which javac then checks (missing return statement).
    if {[regexp {^[\s(!]*([A-Za-z_$][A-Za-z0-9_$]*\.)*[A-Z][A-Z0-9_$]*[\s)]*$} $condition]} {
        return "named constant (a name in capitals)"
    }
    if {[vrn_java_has_pattern $condition] && [vrn_java_mode] eq "flag"} {
        return "pattern variable in condition (flag mode)"
    }
    return ""
}

proc vrn_java_mode {} {
    if {[info exists ::env(VRN_MODE)] && $::env(VRN_MODE) ne ""} { return $::env(VRN_MODE) }
    return count
}

# A Java string literal holding text: escapes for the quote, the backslash
# and control characters, \u escapes above ASCII (so that the copy does not
# depend on the compiler's source encoding).
proc vrn_java_literal {text} {
    set out "\""
    foreach ch [split $text ""] {
        scan $ch %c code
        if {$ch eq "\""} {
            append out "\\\""
        } elseif {$ch eq "\\"} {
            append out "\\\\"
        } elseif {$code < 32 || $code == 127} {
            append out [format "\\%03o" $code]
        } elseif {$code > 127} {
            if {$code > 0xFFFF} {
                set v [expr {$code - 0x10000}]
                append out [format "\\u%04x\\u%04x" [expr {0xD800 + ($v >> 10)}] [expr {0xDC00 + ($v & 0x3FF)}]]
            } else {
                append out [format "\\u%04x" $code]
            }
        } else {
            append out $ch
        }
    }
    return "$out\""
}

# The counter class, after the last token of the copy.  It is made when a
# counter is first counted; the first function entry once the JVM is up
# enrolls it with the JVM's one registry, a daemon thread named
# vrcov-registry that the first enrolled class starts, together with the one
# shutdown hook that makes every enrolled class hand over its counts and
# writes them all to the data file at once.  The classes of different files
# (and class loaders) know each other only through JDK types: the registry
# is found among the JVM's threads; a class enrolls by handing it a
# Thread.UncaughtExceptionHandler, which, when called, adds its record as a
# suppressed exception to the Throwable it is given.  One monitor for the
# whole JVM (an interned string) keeps them one after the other, and the
# lock on <data>.lock keeps other processes out.
proc vrn_java_file_end {key identity mapPath mode counters {markers {}}} {
    if {$counters == 0} {
        # Nothing to count (package-info.java, module-info.java, a file of
        # declarations only): no class, which those files could not hold.
        return ""
    }
    global OrigFile
    set store [vrn_java_store $mode]
    set escapedMap [string map [list "\\" "\\\\" "\t" "\\t" "\n" "\\n" "\r" "\\r"] $mapPath]
    set head "record\t$identity\t$mode\t$counters\t$escapedMap"
    return [string map [list \
        %KEY% $key \
        %N% $counters \
        %TYPE% [dict get $store type] \
        %NEW% [string map [list %N% $counters] [dict get $store new]] \
        %GET% [dict get $store get] \
        %ENTERTYPE% [dict get $store entertype] \
        %ENTER% [dict get $store enter] \
        %ID% [vrn_java_literal $identity] \
        %MODE% [vrn_java_literal $mode] \
        %HEAD% [vrn_java_literal $head] \
        %SOURCE% [vrn_java_literal $OrigFile] \
        ] [vrn_java_runtime]]
}

proc vrn_java_runtime {} {
    return {

/** Coverage counters of this file (added by vrinst; the map says what each counts). */
final class Vrn_%KEY% extends Thread implements Thread.UncaughtExceptionHandler {
    static final %TYPE% c = %NEW%;
    private static final long[] saved = new long[%N%];
    private static boolean written;
    /** Whether the write-out at exit is arranged; until then every function entry tries. */
    static boolean armed;
    private static int tries;

    private static final String LOCK = "vrcov-data: one writer per JVM";
    private static final String REGISTRY = "vrcov-registry";
    private static final int HOOK = 0;
    private static final int REGISTRAR = 1;
    private static final int ENTRY = 2;

    private final int role;
    private final Vrn_%KEY% registrar;
    private Thread.UncaughtExceptionHandler[] entries;
    private int enrolled;

    private Vrn_%KEY%(int role, Vrn_%KEY% registrar) {
        super(role == REGISTRAR ? REGISTRY : "vrcov-%KEY%");
        this.role = role;
        this.registrar = registrar;
        if (role == REGISTRAR) {
            entries = new Thread.UncaughtExceptionHandler[16];
            setDaemon(true);
            super.setUncaughtExceptionHandler(this);
        }
    }

    /** Counts a function entry while the write-out is not arranged yet. */
    static %ENTERTYPE% enter(int i) {
        arm();
        %ENTER%
    }

    // A thread may be made only once the JVM is up: classes of the JDK are
    // counted while it boots, when the main thread has no context class
    // loader yet.  Arming again while arming (the JDK's own classes, when
    // they are instrumented, are counted on the way) waits for a later entry.
    // No class initializer arms: it would wait for the monitor while holding
    // its class's initialization lock, which the arming thread may need.
    private static void arm() {
        if (armed || Thread.holdsLock(LOCK) || Thread.currentThread().getContextClassLoader() == null) {
            return;
        }
        synchronized (LOCK) {
            if (armed) {
                return;
            }
            try {
                Thread registrar = findRegistrar();
                if (registrar == null) {
                    Vrn_%KEY% made = new Vrn_%KEY%(REGISTRAR, null);
                    Runtime.getRuntime().addShutdownHook(new Vrn_%KEY%(HOOK, made));
                    made.enroll(new Vrn_%KEY%(ENTRY, null));
                    armed = true;
                    made.start();
                } else {
                    registrar.setUncaughtExceptionHandler(new Vrn_%KEY%(ENTRY, null));
                    armed = true;
                }
            } catch (Throwable e) {
                if (++tries == 1000) {
                    armed = true;
                }
            }
        }
    }

    private static Thread findRegistrar() {
        ThreadGroup group = Thread.currentThread().getThreadGroup();
        while (group.getParent() != null) {
            group = group.getParent();
        }
        Thread[] threads = new Thread[group.activeCount() + 16];
        int n = group.enumerate(threads, true);
        for (int i = 0; i < n; i++) {
            Thread t = threads[i];
            if (t.getName().equals(REGISTRY) && t.getUncaughtExceptionHandler() == t) {
                return t;
            }
        }
        return null;
    }

    /** The registry's door: a class enrolls by handing over its entry. */
    @Override
    public void setUncaughtExceptionHandler(Thread.UncaughtExceptionHandler entry) {
        if (role != REGISTRAR) {
            super.setUncaughtExceptionHandler(entry);
            return;
        }
        synchronized (LOCK) {
            enroll(entry);
        }
    }

    private void enroll(Thread.UncaughtExceptionHandler entry) {
        if (enrolled == entries.length) {
            Thread.UncaughtExceptionHandler[] more = new Thread.UncaughtExceptionHandler[2 * enrolled];
            System.arraycopy(entries, 0, more, 0, enrolled);
            entries = more;
        }
        entries[enrolled++] = entry;
    }

    /** An entry adds this file's record to the Throwable it is given; the registry ignores its own failures. */
    @Override
    public void uncaughtException(Thread t, Throwable records) {
        if (role == ENTRY) {
            String record = take();
            if (record != null) {
                records.addSuppressed(new Text(record));
            }
        }
    }

    @Override
    public void run() {
        if (role == HOOK) {
            registrar.saveAll();
            return;
        }
        // The registry waits; an interrupt makes it write what every
        // enrolled class counted so far.
        while (true) {
            try {
                Thread.sleep(Long.MAX_VALUE);
            } catch (InterruptedException e) {
                saveAll();
            }
        }
    }

    private void saveAll() {
        synchronized (LOCK) {
            Throwable records = new Text("vrcov");
            for (int i = 0; i < enrolled; i++) {
                try {
                    entries[i].uncaughtException(this, records);
                } catch (Throwable e) {
                    // That class's counts are lost; the others are written.
                }
            }
            write(records.getSuppressed());
        }
    }

    /** Adds what this file counted since the last save to the data file ($VRN_DATA, else vrcov.data). */
    static void save() {
        synchronized (LOCK) {
            String record = take();
            if (record != null) {
                write(new Throwable[] {new Text(record)});
            }
        }
    }

    /** A record on its way to the data file: its message; no stack trace. */
    private static final class Text extends Throwable {
        private static final long serialVersionUID = 1L;

        Text(String record) {
            super(record, null, true, false);
        }
    }

    /** This file's record (head line, then the counts) of what it counted since the last take, or null. */
    private static String take() {
        StringBuilder b = new StringBuilder(%HEAD%).append('\n');
        boolean any = !written;
        for (int i = 0; i < %N%; i++) {
            long v = %GET%;
            if (v < saved[i]) {
                v = saved[i];
            }
            if (i > 0) {
                b.append(' ');
            }
            b.append(Long.toUnsignedString(v - saved[i]));
            if (v != saved[i]) {
                any = true;
            }
            saved[i] = v;
        }
        written = true;
        return any ? b.toString() : null;
    }

    private static final String FIRST = "vrcov-data\t1\n";

    // The data file is handled as bytes: a text whose characters are its
    // bytes (ISO-8859-1), so that every other record is kept byte for byte.
    // (No constant of a class outside java.lang: the counter class is made
    // while the JVM boots, when those may not be made yet.)
    private static void write(Throwable[] records) {
        if (records.length == 0) {
            return;
        }
        String data = System.getenv("VRN_DATA");
        String whence = " (VRN_DATA)";
        if (data == null || data.isEmpty()) {
            data = "vrcov.data";
            whence = " (the default; VRN_DATA is not set)";
        }
        String shown = data;
        try {
            java.nio.file.Path path = java.nio.file.Paths.get(data).toAbsolutePath();
            shown = path.toString();
            String problem = lockAndMerge(path, whence, records);
            if (problem != null) {
                System.err.println("vrinst coverage: counts not written to " + shown + whence + ": " + problem);
            }
        } catch (Throwable e) {
            System.err.println("vrinst coverage: counts not written to " + shown + whence + ": " + reason(e));
        }
    }

    private static String reason(Throwable e) {
        if (e instanceof java.nio.file.FileSystemException) {
            java.nio.file.FileSystemException f = (java.nio.file.FileSystemException) e;
            // In the words of the C runtime's messages (strerror's), not
            // the exception's class name.
            String why = f.getReason() != null ? f.getReason()
                    : e instanceof java.nio.file.AccessDeniedException ? "Permission denied"
                    : e instanceof java.nio.file.NoSuchFileException ? "No such file or directory"
                    : e instanceof java.nio.file.NotDirectoryException ? "Not a directory"
                    : e instanceof java.nio.file.FileSystemLoopException ? "Too many levels of symbolic links"
                    : e.getClass().getSimpleName();
            return f.getFile() + ": " + why;
        }
        return e.toString();
    }

    /**
     * Takes the lock (a POSIX record lock on the whole of <data>.lock, made
     * when absent, held until its channel is closed) and merges the
     * records.  Anything but a regular file is refused.  Returns why the
     * counts were not written, or null.
     */
    private static String lockAndMerge(java.nio.file.Path path, String whence, Throwable[] records)
            throws java.io.IOException {
        java.nio.file.Path lockPath = java.nio.file.Paths.get(path + ".lock");
        // No lock is made beside what is no data file (/dev/null.lock).
        String problem = regular(path, true);
        if (problem != null) {
            return problem;
        }
        problem = regular(lockPath, true);
        if (problem != null) {
            return lockPath + ": " + problem;
        }
        java.nio.channels.FileChannel lock = java.nio.channels.FileChannel.open(lockPath,
                java.nio.file.StandardOpenOption.READ, java.nio.file.StandardOpenOption.WRITE,
                java.nio.file.StandardOpenOption.CREATE, java.nio.file.LinkOption.NOFOLLOW_LINKS);
        try {
            // (What was put in its place meanwhile is not locked.)
            problem = regular(lockPath, false);
            if (problem != null) {
                return lockPath + ": " + problem;
            }
            lock.lock();
            problem = regular(path, true);
            if (problem != null) {
                return problem;
            }
            if (!java.nio.file.Files.exists(path, java.nio.file.LinkOption.NOFOLLOW_LINKS)) {
                return merge(null, path, whence, records);
            }
            java.nio.channels.FileChannel channel = java.nio.channels.FileChannel.open(path,
                    java.nio.file.StandardOpenOption.READ, java.nio.file.LinkOption.NOFOLLOW_LINKS);
            try {
                problem = regular(path, false);
                return problem != null ? problem : merge(channel, path, whence, records);
            } finally {
                channel.close();
            }
        } finally {
            lock.close();
        }
    }

    /** Why path is not a regular file (a link is not followed), or null; an absent one may be fine. */
    private static String regular(java.nio.file.Path path, boolean mayBeAbsent) throws java.io.IOException {
        try {
            if (java.nio.file.Files.readAttributes(path, java.nio.file.attribute.BasicFileAttributes.class,
                    java.nio.file.LinkOption.NOFOLLOW_LINKS).isRegularFile()) {
                return null;
            }
        } catch (java.nio.file.NoSuchFileException e) {
            if (mayBeAbsent) {
                return null;
            }
            throw e;
        }
        return typeName(path);
    }

    /** A file's "unix" attribute (mode, uid), or -1 where the system has none. */
    private static int unix(java.nio.file.Path path, String name) {
        try {
            return ((Integer) java.nio.file.Files.getAttribute(path, "unix:" + name,
                    java.nio.file.LinkOption.NOFOLLOW_LINKS)).intValue();
        } catch (Exception e) {
            return -1;
        }
    }

    private static String typeName(java.nio.file.Path path) {
        int mode = unix(path, "mode");
        switch (mode < 0 ? 0 : mode & 0170000) {
            case 0040000: return "it is a directory, not a regular file";
            case 0020000: return "it is a character device, not a regular file";
            case 0060000: return "it is a block device, not a regular file";
            case 0010000: return "it is a FIFO, not a regular file";
            case 0140000: return "it is a socket, not a regular file";
            case 0120000: return "it is a symbolic link, which is not followed";
            default: return java.nio.file.Files.isDirectory(path, java.nio.file.LinkOption.NOFOLLOW_LINKS)
                    ? "it is a directory, not a regular file"
                    : java.nio.file.Files.isSymbolicLink(path) ? "it is a symbolic link, which is not followed"
                    : "it is not a regular file";
        }
    }

    /**
     * Makes a file of its own, path<suffix><pid>.<16 hex digits that cannot
     * be guessed>, holding bytes, with the permissions mode (all of them;
     * with mode -1 the default ones).
     */
    private static java.nio.file.Path newFile(java.nio.file.Path path, String suffix, int mode, byte[] bytes)
            throws java.io.IOException {
        long pid = ProcessHandle.current().pid();
        for (int tries = 0; ; tries++) {
            java.nio.file.Path name = java.nio.file.Paths.get(path + suffix + pid + "." + hex(random()));
            java.nio.channels.FileChannel channel;
            try {
                channel = java.nio.channels.FileChannel.open(name, java.nio.file.StandardOpenOption.CREATE_NEW,
                        java.nio.file.StandardOpenOption.WRITE, java.nio.file.LinkOption.NOFOLLOW_LINKS);
            } catch (java.nio.file.FileAlreadyExistsException e) {
                if (tries < 100) {
                    continue;
                }
                throw e;
            }
            boolean done = false;
            try {
                if (mode >= 0 && unix(name, "mode") >= 0) {
                    java.nio.file.Files.setAttribute(name, "unix:mode", Integer.valueOf(mode),
                            java.nio.file.LinkOption.NOFOLLOW_LINKS);
                }
                java.nio.ByteBuffer b = java.nio.ByteBuffer.wrap(bytes);
                while (b.hasRemaining()) {
                    channel.write(b);
                }
                channel.close();
                done = true;
                return name;
            } finally {
                if (!done) {
                    channel.close();
                    java.nio.file.Files.deleteIfExists(name);
                }
            }
        }
    }

    private static String hex(long v) {
        String digits = Long.toHexString(v);
        return "0000000000000000".substring(digits.length()) + digits;
    }

    private static long random() {
        try {
            java.io.FileInputStream in = new java.io.FileInputStream("/dev/urandom");
            try {
                long r = 0;
                for (int i = 0; i < 8; i++) {
                    r = r << 8 | (in.read() & 0xff);
                }
                return r;
            } finally {
                in.close();
            }
        } catch (java.io.IOException e) {
            return System.nanoTime() * 0x9e3779b97f4a7c15L ^ System.identityHashCode(e);
        }
    }

    /**
     * Merges the records into the data file, read through channel (null
     * when there is none yet): sets aside a copy of a file that is not a
     * data file (one of this user's only), writes the merged file as a new
     * one with the old one's permissions and renames it over the old one.
     */
    private static String merge(java.nio.channels.FileChannel channel, java.nio.file.Path path, String whence,
                                Throwable[] records) throws java.io.IOException {
        String text = FIRST;
        if (channel != null) {
            long size = channel.size();
            if (size > Integer.MAX_VALUE - 64) {
                return "it is larger than 2 GiB";
            }
            java.nio.ByteBuffer in = java.nio.ByteBuffer.allocate((int) size);
            while (in.hasRemaining() && channel.read(in) >= 0) {
                // read on
            }
            text = new String(in.array(), 0, in.position(), java.nio.charset.StandardCharsets.ISO_8859_1);
        }
        int mode = channel == null ? -1 : unix(path, "mode");
        mode = mode < 0 ? -1 : mode & 0666;
        if (!valid(text)) {
            java.nio.file.Path mine = newFile(path, ".tmp.", -1, new byte[0]);
            int owner = unix(path, "uid");
            boolean ours = owner >= 0 && owner == unix(mine, "uid");
            java.nio.file.Files.delete(mine);
            if (!ours) {
                return "it is not a coverage data file, and not one this user wrote: it is left as it is";
            }
            // A copy is set aside, as private as the file; the file itself
            // stays until the new one is renamed over it, so that its path
            // never goes missing.
            java.nio.file.Path corrupt = newFile(path, ".corrupt.", mode,
                    text.getBytes(java.nio.charset.StandardCharsets.ISO_8859_1));
            System.err.println("vrinst coverage: " + path + whence + " is not a coverage data file; set aside as "
                    + corrupt);
            text = FIRST;
        } else if (!text.endsWith("\n")) {
            text = text + "\n";
        }
        for (int i = 0; i < records.length; i++) {
            // (A record's head holds the map's file name as bytes, a character for each.)
            text = add(text, records[i].getMessage());
        }
        java.nio.file.Path tmp = newFile(path, ".tmp.", mode,
                text.getBytes(java.nio.charset.StandardCharsets.ISO_8859_1));
        try {
            java.nio.file.Files.move(tmp, path, java.nio.file.StandardCopyOption.ATOMIC_MOVE);
        } finally {
            java.nio.file.Files.deleteIfExists(tmp);
        }
        return null;
    }

    /** The end of the line that starts at p: its line feed, or the end of a last line without one. */
    private static int lineEnd(String t, int p) {
        int e = t.indexOf('\n', p);
        return e < 0 ? t.length() : e;
    }

    /** Whether [p, e) of t is an unsigned decimal up to 2^64 - 1 (and up to limit unless limit is 0). */
    private static boolean number(String t, int p, int e, long limit) {
        if (p == e || e - p > 20) {
            return false;
        }
        for (int i = p; i < e; i++) {
            if (t.charAt(i) < '0' || t.charAt(i) > '9') {
                return false;
            }
        }
        try {
            long v = Long.parseUnsignedLong(t.substring(p, e));
            return limit == 0 || Long.compareUnsigned(v, limit) <= 0;
        } catch (NumberFormatException x) {
            return false;
        }
    }

    /** Whether t is a data file (docs/coverage-files.md); a last line may lack its line feed. */
    private static boolean valid(String t) {
        int n = t.length();
        int e = lineEnd(t, 0);
        if (!t.substring(0, e).equals("vrcov-data\t1")) {
            return false;
        }
        int p = Math.min(e + 1, n);
        while (p < n) {
            // record <identity> <mode> <N> <map path>
            e = lineEnd(t, p);
            int[] f = new int[5];
            int k = 1;
            f[0] = p;
            for (int i = p; i < e; i++) {
                if (t.charAt(i) == '\t' && k++ < 5) {
                    f[k - 1] = i + 1;
                }
            }
            if (k != 5 || !t.startsWith("record\t", p) || f[2] - f[1] != 17
                    || !number(t, f[3], f[4] - 1, 1L << 30) || f[4] == e) {
                return false;
            }
            for (int i = f[1]; i < f[2] - 1; i++) {
                char c = t.charAt(i);
                if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
                    return false;
                }
            }
            String mode = t.substring(f[2], f[3] - 1);
            if (!mode.equals("count") && !mode.equals("atomic") && !mode.equals("flag")) {
                return false;
            }
            for (int i = f[4]; i < e; i++) {
                if (t.charAt(i) == '\\' && (++i == e || "\\tnr".indexOf(t.charAt(i)) < 0)) {
                    return false;
                }
            }
            long want = Long.parseLong(t.substring(f[3], f[4] - 1));
            long count = 0;
            long check = 0;
            p = Math.min(e + 1, n);
            while (true) {
                if (p == n) {
                    return false;
                }
                e = lineEnd(t, p);
                if (t.startsWith("end\t", p) && p + 4 <= e) {
                    break;
                }
                if (p == e) {
                    return false;
                }
                for (int q = p; ; q++) {
                    int stop = t.indexOf(' ', q);
                    if (stop < 0 || stop > e) {
                        stop = e;
                    }
                    if (!number(t, q, stop, 0) || count >= want) {
                        return false;
                    }
                    check += ++count * Long.parseUnsignedLong(t.substring(q, stop));
                    q = stop;
                    if (stop == e) {
                        break;
                    }
                }
                p = Math.min(e + 1, n);
            }
            if (count != want || !number(t, p + 4, e, 0) || Long.parseUnsignedLong(t.substring(p + 4, e)) != check) {
                return false;
            }
            p = Math.min(e + 1, n);
        }
        return true;
    }

    /**
     * The data file text with a record (head line, then the counts) added to
     * the record of the same identity, mode and size (a count stops at
     * 2^64 - 1), or appended, in a text that valid accepted (and whose last
     * line has its line feed).  Only that record is parsed again: the others
     * are copied as they are.
     */
    private static String add(String text, String record) {
        if (text == null) {
            return null;
        }
        int cut = record.indexOf('\n');
        String head = record.substring(0, cut);
        int fields = head.indexOf('\t', head.indexOf('\t', head.indexOf('\t', 7) + 1) + 1);
        long[] counts = new long[Integer.parseInt(head.substring(head.lastIndexOf('\t', fields - 1) + 1, fields))];
        for (int i = 0, p = cut + 1; i < counts.length; i++) {
            int blank = record.indexOf(' ', p);
            int stop = blank < 0 ? record.length() : blank;
            counts[i] = Long.parseUnsignedLong(record.substring(p, stop));
            p = stop + 1;
        }
        StringBuilder out = new StringBuilder(text.length() + 16 * counts.length + 256);
        int at = text.indexOf("\n" + head.substring(0, fields + 1)) + 1;
        if (at == 0) {
            out.append(text);
            emit(out, head, counts);
            return out.toString();
        }
        int end = text.indexOf('\n', at);
        String found = text.substring(at, end);
        int k = 0;
        int p = end + 1;
        long sum = 0;
        try {
            while (true) {
                end = text.indexOf('\n', p);
                if (end < 0) {
                    return null;
                }
                if (text.startsWith("end\t", p)) {
                    if (k != counts.length || sum != Long.parseUnsignedLong(text.substring(p + 4, end))) {
                        return null;
                    }
                    p = end + 1;
                    break;
                }
                while (true) {
                    int blank = text.indexOf(' ', p);
                    int stop = blank < 0 || blank > end ? end : blank;
                    if (k == counts.length) {
                        return null;
                    }
                    long v = Long.parseUnsignedLong(text.substring(p, stop));
                    sum += (k + 1) * v;
                    // A count stops at 2^64 - 1.
                    long total = counts[k] + v;
                    counts[k++] = Long.compareUnsigned(total, v) < 0 ? -1L : total;
                    p = stop + 1;
                    if (stop == end) {
                        break;
                    }
                }
            }
        } catch (NumberFormatException e) {
            return null;
        }
        out.append(text, 0, at);
        emit(out, found, counts);
        out.append(text, p, text.length());
        return out.toString();
    }

    private static void emit(StringBuilder out, String head, long[] counts) {
        out.append(head).append('\n');
        long sum = 0;
        for (int i = 0; i < counts.length; i++) {
            sum += (i + 1) * counts[i];
            out.append(Long.toUnsignedString(counts[i])).append(i % 16 == 15 || i == counts.length - 1 ? '\n' : ' ');
        }
        out.append("end\t").append(Long.toUnsignedString(sum)).append('\n');
    }
}
}
}
