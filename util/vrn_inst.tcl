# Default instrumentation file of vrinst: the coverage kit.
#
# Every copy becomes a counting program.  The probes write, while the file
# is instrumented, a map of what each counter means (docs/coverage-files.md):
# its records are collected a few thousand at a time and then go to two
# temporary files beside the map (the functions and the probes); when the
# file ends the header and the records go to the map's own temporary file,
# which is renamed into place.  A small file never needs the two.
# Only a record that a later probe may still change (a default that may be
# the implicit one, a handler whose try is not known yet) is held back, with
# those after it, until it is settled.  The code that counts comes
# from the generator of the file's language, a set of procedures per
# language:
#
#   vrn_<lang>_file_beginning {key mode}
#   vrn_<lang>_file_end {key identity mapPath mode counters markers}
#   vrn_<lang>_hit {key mode counter}
#   vrn_<lang>_condition {key mode kind trueCounter falseCounter condition}
#   vrn_<lang>_uncountable {kind condition}
#
# (vrn_<lang>_condition returns "" for a condition that cannot be counted
# there; vrn_<lang>_uncountable then tells why, and returns "" for every
# other condition.)
#
# with <lang> = c for C and C++ (vrn_kit_c.tcl) and java for Java
# (vrn_kit_java.tcl), both beside this file and loaded when a file of their
# language begins.  A generator may also define
# vrn_<lang>_entry {key mode counter}, the counting text at a function's
# entry, where it differs from the hit statement.  A generator that records
# the test vectors of a decision of several conditions asks
# vrn_mcdc_plan (below) for them from its vrn_<lang>_condition.
#
# The environment variable VRN_MODE chooses the probes: count (the
# default), atomic or flag; VRN_MCDC=off records no test vectors.  VRN_MAP_DIR, when set, is where the maps go.
#
# The variables InstrDate, InstrFile, OrigFile and Language are linked
# read-only; they can be read inside procedures (not at the top level), and
# so is FunctionHeadLine, the line of the head whose FunctionBeginning runs.

# The generators stand beside this file; a file's own is loaded when the
# file begins (its language is known only then).
set vrn_kit_dir [file dirname [file normalize [info script]]]

set vrn(mode) count
if {[info exists env(VRN_MODE)] && $env(VRN_MODE) ne ""} {
    set vrn(mode) $env(VRN_MODE)
}
if {$vrn(mode) ni {count atomic flag}} {
    error "VRN_MODE is \"$vrn(mode)\": the probe mode must be count, atomic or flag"
}

# VRN_MCDC=off leaves the conditions of a decision unrecorded: the copies
# and maps are then those of decision coverage alone.
set vrn(mcdc) 1
if {[info exists env(VRN_MCDC)] && $env(VRN_MCDC) ne ""} {
    switch -exact -- $env(VRN_MCDC) {
        on { set vrn(mcdc) 1 }
        off { set vrn(mcdc) 0 }
        default { error "VRN_MCDC is \"$env(VRN_MCDC)\": it must be on or off" }
    }
}

# Per-file state (the interpreter lives for one file).  What the probes
# read on every call is in one array, vrn: a probe links one global.
set vrn(on) 0           ;# set once FileBeginning has written the declarations
set vrn(ended) 0        ;# set once FileEnd has left no temporary file behind
set vrn(copy) ""        ;# the copy's normalized path, known at the file beginning
set vrn(lang) c
set vrn(key) ""
set vrn_source ""
set vrn(counters) 0     ;# next counter number
set vrn(decisions) 0    ;# last decision number
set vrn(nfunctions) 0   ;# function records written
set vrn(uncounted) 0    ;# probe records without a counter (the rest have one each)
set vrn_map ""          ;# the map's path, known at the file beginning
# The record buffers start from a new empty string each time: the literal
# "" may carry a Unicode form (once any Unicode operation has met an empty
# text), which every append would then extend, at twice the memory and a
# conversion of each record.
set vrn(fbuf) [string range x 1 0]   ;# function records not yet in a file
set vrn(pbuf) [string range x 1 0]   ;# probe records not yet in a file
set vrn(bufn) 0         ;# records in the two
set vrn_fch ""          ;# channel of the function records, opened at the first spill
set vrn_pch ""          ;# channel of the probe records, opened at the first spill
set vrn(held) 0         ;# 1 while probe records are held back in vrn_pending
set vrn_pending {}      ;# the held records, the first one numbered vrn_pendfirst
set vrn_pendfirst 0
set vrn(fstack) {}      ;# indexes of the open functions, innermost last
set vrn(fn) -1          ;# the innermost open function, -1 outside
set vrn(retline) 0      ;# line of the last return statement
set vrn_switch [dict create] ;# switch brace depth -> decision
set vrn(lastdefault) -1 ;# probe index of a default that may be implicit
set vrn_catch -1        ;# probe index of a catch not yet grouped
set vrn_catchfirst 0    ;# the pending catch is the first of its try
set vrn_trys {}         ;# decisions of the open try statements
# The counters of the open function's probe calls, for its statement lines
# (FunctionLines), as the map's parts record lists them: " d<DDP>:<counter>"
# ("never" for an outcome that never happens: the false one of a constant
# condition), " r<k>:<counter>" for its k-th return.  A function inside
# another (a local class's method) sets them aside.
set vrn_parts ""
set vrn(returns) 0
set vrn_lsaved {}
set vrn_clauses {}      ;# the open conditional clauses, innermost last (-1: one without marker)
set vrn(nclauses) 0     ;# clauses with a marker
set vrn(clausecounters) 0 ;# counters of the clauses (made when the file ends)
set vrn(mcdcrecords) 0  ;# mcdc, vector and condition records written
set vrn(mcdccounters) 0 ;# counters of their paths and conditions
# The conditions of the decision being instrumented, as vrn_mcdc_plan made
# them: its records and the counters they take after the decision's two.
set vrn(mcdcdecision) 0
set vrn(mcdcline) 0
set vrn_mcdc_pending {}
set vrn(mcdcextra) 0

# AddStaPseudocode reads only the lines that begin with these, and every line
# while a default waits: the probe layer calls it for the lines that begin
# with an element of AddStaPseudocodePrefixes.  (A probe file that sources
# this one and wants every line unsets the variable.)
set vrn_pseudocode_read {:RETU !*CD* :EXAD :FXAD}
set AddStaPseudocodePrefixes $vrn_pseudocode_read

# A field of the map: no TAB or line break, backslashes doubled.
proc vrn_escape {text} {
    return [string map [list "\\" "\\\\" "\t" "\\t" "\n" "\\n" "\r" "\\r"] $text]
}

# The text as it stood in the source: braced arguments carry a backslash
# before every brace.
proc vrn_unbrace {text} {
    if {[string first "\\" $text] < 0} { return $text }
    return [string map {"\\\{" "\{" "\\\}" "\}"} $text]
}

# Adds a probe record; returns its counter, or -1 when reason is not empty
# (the text is then the reason).  The record is kept formatted, as the map
# will hold it.
proc vrn_probe {decision line kind text {reason ""}} {
    global vrn
    if {$reason ne ""} {
        incr vrn(uncounted)
        vrn_record "probe\t-1\t$vrn(fn)\t$decision\t$line\t$kind\t[vrn_escape $reason]"
        return -1
    }
    if {$text ne ""} { set text [vrn_escape $text] }
    return [vrn_count $decision $line $kind $text]
}

# Adds the record of a counted probe whose text is already a map field;
# returns its counter.
proc vrn_count {decision line kind text} {
    global vrn
    set c $vrn(counters)
    incr vrn(counters)
    if {$vrn(held)} {
        lappend ::vrn_pending "probe\t$c\t$vrn(fn)\t$decision\t$line\t$kind\t$text"
    } else {
        append vrn(pbuf) "probe\t$c\t$vrn(fn)\t$decision\t$line\t$kind\t$text\n"
        if {[incr vrn(bufn)] >= 4096} { vrn_spill }
    }
    return $c
}

# Adds a probe record, formatted.
proc vrn_record {record} {
    global vrn
    if {$vrn(held)} {
        lappend ::vrn_pending $record
    } else {
        append vrn(pbuf) $record "\n"
        if {[incr vrn(bufn)] >= 4096} { vrn_spill }
    }
}

# The number of probe records made.
proc vrn_nprobes {} {
    global vrn
    return [expr {$vrn(counters) - $vrn(clausecounters) - $vrn(mcdccounters) + $vrn(uncounted)}]
}

# The map's end record: the numbers of function, probe and clause records,
# and of the records of conditions (mcdc, vector, condition) when there are.
proc vrn_end_record {} {
    global vrn
    set record "end\t$vrn(nfunctions)\t[vrn_nprobes]"
    if {$vrn(clausecounters) || $vrn(mcdcrecords)} { append record "\t$vrn(clausecounters)" }
    if {$vrn(mcdcrecords)} { append record "\t$vrn(mcdcrecords)" }
    return "$record\n"
}

# The temporary files of the records: <map>.functions<pid> and
# <map>.probes<pid>, UTF-8, buffered (a system write per 64 KiB).
proc vrn_open_records {} {
    global vrn_map vrn_fch vrn_pch env
    if {[info exists env(VRN_MAP_DIR)] && $env(VRN_MAP_DIR) ne ""} { file mkdir $env(VRN_MAP_DIR) }
    foreach v {vrn_fch vrn_pch} part {functions probes} {
        if {[set $v] eq ""} {
            set f [open "$vrn_map.$part[pid]" w]
            fconfigure $f -translation binary -buffering full -buffersize 65536
            set $v $f
        }
    }
}

# Moves the collected records to their files, as the bytes the map will
# hold (UTF-8).
proc vrn_spill {} {
    global vrn vrn_fch vrn_pch
    if {$vrn_pch eq ""} { vrn_open_records }
    foreach ch [list $vrn_fch $vrn_pch] text [list $vrn(fbuf) $vrn(pbuf)] {
        puts -nonewline $ch [encoding convertto utf-8 $text]
    }
    set vrn(fbuf) [string range x 1 0]
    set vrn(pbuf) [string range x 1 0]
    set vrn(bufn) 0
}

# The number of the next record that may be held: probe records and the
# records of conditions are held alike.
proc vrn_nrecords {} {
    global vrn
    return [expr {[vrn_nprobes] + $vrn(mcdcrecords)}]
}

# Holds the records back from the one numbered index on (vrn_nrecords): the
# record may still change.
proc vrn_hold {index} {
    global vrn vrn_pendfirst
    if {!$vrn(held)} {
        set vrn(held) 1
        set vrn_pendfirst $index
    }
}

# Writes the held records once nothing may change them any more (no
# default and no handler waits): a handler whose try was not recognised
# keeps no decision.
proc vrn_release {} {
    global vrn vrn_pending vrn_catch
    if {!$vrn(held) || $vrn(lastdefault) >= 0 || $vrn_catch >= 0} { return }
    append vrn(pbuf) [string map [list "\t@D@\t" "\t0\t"] [join $vrn_pending "\n"]] "\n"
    if {[incr vrn(bufn) [llength $vrn_pending]] >= 4096} { vrn_spill }
    set vrn_pending {}
    set vrn(held) 0
}

# Changes a held record with a string map.
proc vrn_change_held {index map} {
    global vrn_pending vrn_pendfirst
    set i [expr {$index - $vrn_pendfirst}]
    lset vrn_pending $i [string map $map [lindex $vrn_pending $i]]
}

# Removes the kit's temporary files of this file (a file that failed or was
# given up leaves none).
proc vrn_remove_records {} {
    global vrn vrn_map vrn_fch vrn_pch
    set vrn(fbuf) [string range x 1 0]
    set vrn(pbuf) [string range x 1 0]
    foreach v {vrn_fch vrn_pch} part {functions probes} {
        if {[set $v] ne ""} {
            catch {close [set $v]}
            set $v ""
        }
        if {$vrn_map ne ""} { catch {file delete -- "$vrn_map.$part[pid]"} }
    }
    if {$vrn_map ne ""} { catch {file delete -- "$vrn_map.tmp[pid]"} }
}

proc vrn_hit_text {decision line kind text} {
    global vrn
    if {$text ne ""} { set text [vrn_escape $text] }
    return [$vrn(hit) $vrn(key) $vrn(mode) [vrn_count $decision $line $kind $text]]
}

# A C identifier fragment from the base name and the paths.
proc vrn_make_key {source copy} {
    set base [regsub -all {[^A-Za-z0-9_]} [file tail $source] _]
    if {[string length $base] > 24} { set base [string range $base 0 23] }
    return [format "%s_%08x" $base [zlib crc32 "$source\n$copy"]]
}

# A probe that ends the program (exit) removes the records first; after a
# SIGKILL the two record files of the file being instrumented remain.
if {[info commands vrn_exit_command] eq ""} {
    rename exit vrn_exit_command
    proc exit {{status 0}} {
        catch vrn_remove_records
        vrn_exit_command $status
    }
}

proc FileBeforeOpen {} {}

# FileEnd has left no temporary file behind when it ran to its end; a file
# given up before (an error of the engine or of a probe) leaves its records
# here.
proc FileAfterClose {} {
    if {!$::vrn(ended)} { vrn_remove_records }
}

proc FileBeginning {} {
    global vrn OrigFile InstrFile Language vrn_source env
    set vrn(lang) [expr {$Language == 2 ? "java" : "c"}]
    set gen vrn_$vrn(lang)
    set kit [file join $::vrn_kit_dir vrn_kit_$vrn(lang).tcl]
    if {[info commands ${gen}_file_beginning] eq "" && [file exists $kit]} {
        uplevel #0 [list source $kit]
    }
    if {[info commands ${gen}_file_beginning] eq ""} {
        # No generator for this language: the copy only carries comments.
        return "/* vrinst: no coverage kit for this language */"
    }
    set vrn_source $OrigFile
    if {[file pathtype $vrn_source] ne "absolute" && [file exists $vrn_source]} {
        set vrn_source [file normalize $vrn_source]
    }
    set copy [file normalize $InstrFile]
    set vrn(copy) $copy
    set vrn(key) [vrn_make_key $vrn_source $copy]
    if {[info exists env(VRN_MAP_DIR)] && $env(VRN_MAP_DIR) ne ""} {
        set ::vrn_map [file normalize [file join $env(VRN_MAP_DIR) "[file tail $copy]-$vrn(key).vrnmap"]]
    } else {
        set ::vrn_map "$copy.vrnmap"
    }
    # The generator's procedures, named once (the name objects keep the
    # commands they name).
    foreach what {uncountable condition hit entry label} { set vrn($what) ${gen}_$what }
    if {[info commands $vrn(entry)] eq ""} { set vrn(entry) $vrn(hit) }
    if {[info commands $vrn(label)] eq ""} { set vrn(label) vrn_as_it_is }
    # The language as a plain variable: a linked one is read through a trace.
    set ::vrn_language $Language
    set vrn(on) 1
    return [${gen}_file_beginning $vrn(key) $vrn(mode)]
}

# The digest of the source's bytes, in the map's own form: its CRC-32 and
# Adler-32 as 16 lowercase hex digits; "-" when the source cannot be read
# (or is no regular file: a pipe read once would wait or give nothing).
proc vrn_source_digest {path} {
    set crc 0
    set adler 1
    if {![file isfile $path] || [catch {
        set in [open $path r]
        fconfigure $in -translation binary
        while {[string length [set chunk [read $in 1048576]]]} {
            set crc [zlib crc32 $chunk $crc]
            set adler [zlib adler32 $chunk $adler]
        }
        close $in
    }]} {
        catch {close $in}
        return -
    }
    return [format "%08x%08x" $crc $adler]
}

# Writes the map of a file whose records went to their files: the header,
# then the records read back, then the identity, once the records have gone
# through the checksums, in the place the header kept for it by a field of
# the same width.  Returns the identity.
proc vrn_write_spilled_map {tmp head text seed} {
    global vrn vrn_map
    set out [open $tmp w]
    # (The head's file names are bytes.)
    fconfigure $out -translation lf -encoding iso8859-1 -buffering full -buffersize 65536
    puts -nonewline $out "$head[string repeat 0 16]$text"
    set crc [zlib crc32 $seed]
    set adler [zlib adler32 $seed]
    # The record files hold the map's bytes.
    fconfigure $out -translation binary
    foreach part {functions probes} {
        set in [open "$vrn_map.$part[pid]" r]
        fconfigure $in -translation binary
        # (A chunk of bytes compared with "" would be made a string first.)
        while {[string length [set chunk [read $in 1048576]]]} {
            set crc [zlib crc32 $chunk $crc]
            set adler [zlib adler32 $chunk $adler]
            puts -nonewline $out $chunk
        }
        close $in
        file delete -- "$vrn_map.$part[pid]"
    }
    puts -nonewline $out [vrn_end_record]
    set identity [format "%08x%08x" $crc $adler]
    seek $out [string length $head]
    puts -nonewline $out $identity
    close $out
    return $identity
}

proc FileEnd {} {
    global vrn vrn_map
    global vrn_fch vrn_pch vrn_source InstrDate Language
    if {!$vrn(on) || $vrn(counters) == 0} {
        vrn_remove_records
        set vrn(ended) 1
        return ""
    }
    # What still waits keeps its record as it is.
    set ::vrn_catch -1
    set vrn(lastdefault) -1
    set ::AddStaPseudocodePrefixes $::vrn_pseudocode_read
    vrn_release
    set markers [vrn_clause_records]
    set spilled [expr {$vrn_pch ne ""}]
    if {$spilled} {
        vrn_spill
        close $vrn_fch
        close $vrn_pch
        set vrn_fch ""
        set vrn_pch ""
    }
    set language [lindex {C C++ Java} $Language]
    set head "vrcov-map\t2\nidentity\t"
    set digest [vrn_source_digest $vrn_source]
    set text "\nkey\t$vrn(key)\n"
    append text "source\t[vrn_escape $vrn_source]\ndigest\t$digest\ncopy\t[vrn_escape $vrn(copy)]\n"
    append text "date\t$InstrDate\nlanguage\t$language\nmode\t$vrn(mode)\n"
    append text "counters\t$vrn(counters)\n"
    set tmp "$vrn_map.tmp[pid]"
    if {[catch {vrn_write_map $tmp $head $text $digest $language $spilled} identity]} {
        catch {file delete -- $tmp}
        catch vrn_remove_records
        vrn_map_error $vrn_map $identity
    }
    set vrn(ended) 1
    return [vrn_$vrn(lang)_file_end $vrn(key) $identity $vrn_map $vrn(mode) $vrn(counters) $markers]
}

# A map that cannot be written fails the file with a message that names the
# map, the reason and VRN_MAP_DIR when that chose the place.
proc vrn_map_error {map why} {
    set where ""
    if {[info exists ::env(VRN_MAP_DIR)] && $::env(VRN_MAP_DIR) ne ""} {
        set where " (in VRN_MAP_DIR=$::env(VRN_MAP_DIR))"
    }
    return -code error "cannot write the map $map$where: $why"
}

# Writes the map through `tmp` into its place; returns its identity.
proc vrn_write_map {tmp head text digest language spilled} {
    global vrn vrn_map vrn_source
    if {[info exists ::env(VRN_MAP_DIR)] && $::env(VRN_MAP_DIR) ne ""} { file mkdir $::env(VRN_MAP_DIR) }
    # The identity is what the counters mean, wherever the file stands: the
    # checksums of the UTF-8 bytes of the source's digest, the language, the
    # mode, the source's file name and every record.  The same sources
    # instrumented in two places give one identity; an edit, a new kit or
    # another mode give another.  (File names are bytes here, a character
    # for each, and go into the map as they are; the records' texts are
    # written as UTF-8.)
    set name [string range $vrn_source [expr {[string last / $vrn_source] + 1}] end]
    set seed "$digest\n$language\n$vrn(mode)\n[vrn_escape $name]\n"
    if {$spilled} {
        set identity [vrn_write_spilled_map $tmp $head $text $seed]
    } else {
        # The records are all here: the map is written at once.
        set records [encoding convertto utf-8 "$vrn(fbuf)$vrn(pbuf)"]
        set bytes "$seed$records"
        set identity [format "%08x%08x" [zlib crc32 $bytes] [zlib adler32 $bytes]]
        set out [open $tmp w]
        fconfigure $out -translation lf -encoding iso8859-1 -buffering full -buffersize 65536
        puts -nonewline $out "$head$identity$text${records}[vrn_end_record]"
        close $out
        set vrn(fbuf) [string range x 1 0]
        set vrn(pbuf) [string range x 1 0]
    }
    # (A rename over the old map would first wait for the disk to take the
    # new one: vrinst's own command does not.)
    if {[info commands ::vrinst::replace_file] ne ""} {
        vrinst::replace_file $tmp $vrn_map
    } else {
        file rename -force $tmp $vrn_map
    }
    return $identity
}

# The enclosing scopes of a function as the map names them.  A long chain
# keeps its outermost scope and its five innermost and says how many stand
# between: the methods of 8,000 anonymous classes, one inside the other,
# would otherwise each repeat every enclosing name, and the map would grow
# with the square of the nesting.
proc vrn_map_qualifier {qualifier} {
    if {[string length $qualifier] < 256} { return $qualifier }
    # (Each step reads the chain once: the scopes are not split apart.)
    set separators [expr {([string length $qualifier] - [string length [string map {:: {}} $qualifier]]) / 2}]
    if {$separators <= 6} { return $qualifier }
    set tail [string length $qualifier]
    for {set i 0} {$i < 5} {incr i} { set tail [string last :: $qualifier [expr {$tail - 1}]] }
    set head [string first :: $qualifier]
    return "[string range $qualifier 0 [expr {$head - 1}]]::([expr {$separators - 5}] more)[string range $qualifier $tail end]"
}

# Conditional-compilation clauses (C and C++).  The line after the directive
# of each clause defines a marker, vrn_<key>_k<n>, which the compiler sees
# only with the clause; the file end tests every marker of a clause that
# holds counters and counts, in a counter of the clause, each translation
# unit that compiled it.  A report then tells what no program compiled.  A
# clause whose directive takes no text (read within a look-ahead, or ending
# inside a comment) gets no marker: its counters go with the clause around
# it.
proc PreprocessorClause {kind line markable} {
    global vrn vrn_clauses vrn_clause
    if {$kind ne "If"} {
        if {![llength $vrn_clauses]} { return "" }
        if {[set i [lindex $vrn_clauses end]] >= 0} { lset vrn_clause($i) 2 $vrn(counters) }
        set vrn_clauses [lrange $vrn_clauses 0 end-1]
        if {$kind eq "Endif"} { return "" }
    }
    if {!$markable || !$vrn(on) || $vrn(lang) ne "c"} {
        lappend vrn_clauses -1
        return ""
    }
    set i [incr vrn(nclauses)]
    set vrn_clause($i) [list $line $vrn(counters) -1]
    lappend vrn_clauses $i
    return "#define vrn_$vrn(key)_k$i"
}

# The clause records of the map, a counter for each clause that holds
# counters; returns the markers and their counters for the file end.
proc vrn_clause_records {} {
    global vrn vrn_clause
    set end $vrn(counters)
    set markers {}
    for {set i 1} {$i <= $vrn(nclauses)} {incr i} {
        lassign $vrn_clause($i) line first last
        if {$last < 0} { set last $end }
        if {$first >= $last} { continue }
        set c $vrn(counters)
        incr vrn(counters)
        incr vrn(clausecounters)
        vrn_record "clause\t$c\t$line\t$first\t$last"
        lappend markers vrn_$vrn(key)_k$i $c
    }
    return $markers
}

proc FunctionBeginning {name line qualifier indent} {
    global vrn
    if {!$vrn(on)} { return "" }
    set name [vrn_unbrace $name]
    if {$qualifier ne ""} { set name "[vrn_map_qualifier [vrn_unbrace $qualifier]]::$name" }
    set vrn(fn) $vrn(nfunctions)
    incr vrn(nfunctions)
    # The function stands on its head's line (where gcov and llvm-cov put
    # it); its entry is counted at the brace.
    set head $line
    if {[info exists ::FunctionHeadLine] && $::FunctionHeadLine > 0} { set head $::FunctionHeadLine }
    append vrn(fbuf) "function\t$vrn(fn)\t$head\t[vrn_escape $name]\n"
    if {[incr vrn(bufn)] >= 4096} { vrn_spill }
    lappend vrn(fstack) $vrn(fn)
    lappend ::vrn_lsaved [list $::vrn_parts $vrn(returns)]
    set vrn(returns) 0
    # (A macro call whose braces hold what the macro declares, enum MACRO(E)
    # { ... } or DECLARE(S) { int x; };, is no function head for the engine.)
    set c [vrn_count 0 $line entry ""]
    set ::vrn_parts " d1:$c"
    return "$indent[$vrn(entry) $vrn(key) $vrn(mode) $c]"
}

proc FunctionReturn {} {
    global vrn
    if {!$vrn(on)} { return "" }
    set c [vrn_count 0 $vrn(retline) return ""]
    append ::vrn_parts " r[incr vrn(returns)]:$c"
    return [$vrn(hit) $vrn(key) $vrn(mode) $c]
}

proc FunctionEnd {} {
    global vrn
    lassign [lindex $::vrn_lsaved end] ::vrn_parts vrn(returns)
    set ::vrn_lsaved [lrange $::vrn_lsaved 0 end-1]
    set vrn(fstack) [lrange $vrn(fstack) 0 end-1]
    if {[set vrn(fn) [lindex $vrn(fstack) end]] eq ""} { set vrn(fn) -1 }
    return ""
}

proc ClassBeginning {name line qualifier} { return "" }
proc ClassEnd {} { return "" }

# The condition of an if, while, do-while or classic for: the generator's
# expression counts its true and false outcomes, or the condition stays as
# it was when it cannot be counted there.
array set vrn_kinds {If if While while Repeat do For-Loop for}

proc Condition {line kind endKind trueDdp falseDdp condition} {
    global vrn
    # A backslash, tab or line break asks for more work: braces to restore,
    # characters to escape in the map.
    if {[set escaped [string match "*\[\\\\\t\n\r\]*" $condition]] && [string first "\\" $condition] >= 0} {
        set condition [string map {"\\\{" "\{" "\\\}" "\}"} $condition]
    }
    if {!$vrn(on)} { return $condition }
    set d [incr vrn(decisions)]
    switch -exact -- $kind {
        If { set k if }
        For-Loop { set k for }
        While { set k while }
        Repeat { set k do }
        default { set k $::vrn_kinds($kind) }
    }
    set t $vrn(counters)
    set f [expr {$t + 1}]
    set vrn(mcdcdecision) $d
    set vrn(mcdcline) $line
    set vrn(mcdcextra) 0
    if {[set code [$vrn(condition) $vrn(key) $vrn(mode) $kind $t $f $condition]] eq ""} {
        set ::vrn_mcdc_pending {}
        set reason [$vrn(uncountable) $kind $condition]
        vrn_probe $d $line $k-true "" $reason
        vrn_probe $d $line $k-false "" $reason
        # An endless loop is never left by its condition.
        if {$reason in {"constant condition" "the loop has no condition"}} {
            append ::vrn_parts " d$falseDdp:never"
        }
        return $condition
    }
    # Both outcomes at once (the hot path).
    append ::vrn_parts " d$trueDdp:$t d$falseDdp:$f"
    incr vrn(counters) 2
    set text [string trim $condition]
    if {$escaped} { set text [string map {\\ \\\\ \t \\t \n \\n \r \\r} $text] }
    set where "\t$vrn(fn)\t$d\t$line\t$k"
    if {$vrn(held)} {
        lappend ::vrn_pending "probe\t$t$where-true\t$text" "probe\t$f$where-false\t$text"
    } else {
        append vrn(pbuf) "probe\t$t$where-true\t$text\nprobe\t$f$where-false\t$text\n"
        if {[incr vrn(bufn) 2] >= 4096} { vrn_spill }
    }
    if {$vrn(mcdcextra) || [llength $::vrn_mcdc_pending]} {
        incr vrn(counters) $vrn(mcdcextra)
        incr vrn(mcdccounters) $vrn(mcdcextra)
        incr vrn(mcdcrecords) [llength $::vrn_mcdc_pending]
        foreach record $::vrn_mcdc_pending { vrn_record $record }
        set ::vrn_mcdc_pending {}
    }
    return $code
}

# Conditions and test vectors (MC/DC).  A generator that records them asks
# vrn_mcdc_plan for the decision it counts, with the decision's text as it
# goes into the copy; the plan says what to write, and the records it makes
# go into the map after the decision's two probe records.
#
# The decision is split at its top-level && and || (::vrinst::conditions).
# Its short-circuit evaluation is a graph: each condition goes on, when true
# and when false, to another condition or to an outcome, and every run of
# the decision takes one path through it from its first condition.  The
# paths are numbered as in Ball and Larus' path profiling: the true edge of
# condition k adds 0 to the running number, its false edge adds the number
# of paths that leave its true successor, so that the paths are numbered
# 0 .. P-1 each by its own number.  Each path is a counter, the vector
# record tells what it is (each condition's value, '-' for one that was not
# evaluated, and the outcome).
#
# Above vrn_mcdc_limits' conditions or paths a decision is recorded by its
# conditions alone: each condition's true and false outcome is a counter of
# its own (the condition records), and the mcdc record says "conditions".
set vrn_mcdc_limits {conditions 16 paths 1024}
array set vrn_mcdc_shapes {}

# The number of counters a decision's plan takes after its two, the records
# it adds, and what the generator writes: a dict of
#   form      vectors, conditions (see above), or none (one condition only)
#   pieces    the text as ::vrinst::conditions splits it
#   base      the first counter of the paths (vectors) or of the conditions
#   adds      per condition, what its true and its false edge add (vectors)
# `language` is C, C++ or Java; `form` "conditions" asks for that form
# whatever the decision's size (a generator that cannot record vectors
# there).
proc vrn_mcdc_plan {language text {form ""}} {
    global vrn
    set none [dict create form none]
    if {!$vrn(mcdc)} { return $none }
    lassign [::vrinst::conditions $language $text] pieces structure
    set n [expr {[llength $pieces] / 2}]
    if {$n < 2} { return $none }
    set texts {}
    foreach {glue condition} $pieces {
        if {$condition ne ""} { lappend texts [vrn_escape [string trim $condition]] }
    }
    set base [expr {$vrn(counters) + 2}]
    set d $vrn(mcdcdecision)
    lassign [vrn_mcdc_shape $structure $n] shape adds paths
    if {$form ne "conditions"} { set form $shape }
    set records [list "mcdc\t$d\t$vrn(mcdcline)\t$structure\t$form\t[join $texts \t]"]
    if {$form eq "vectors"} {
        foreach path $paths {
            lassign $path number values outcome
            lappend records "vector\t[expr {$base + $number}]\t$d\t$values\t$outcome"
        }
        set extra [llength $paths]
        set plan [dict create form vectors pieces $pieces base $base adds $adds]
    } else {
        for {set k 1} {$k <= $n} {incr k} {
            set c [expr {$base + 2 * ($k - 1)}]
            lappend records "condition\t$d\t$k\t$c\t[expr {$c + 1}]"
        }
        set extra [expr {2 * $n}]
        set plan [dict create form conditions pieces $pieces base $base]
    }
    set vrn(mcdcextra) $extra
    set ::vrn_mcdc_pending $records
    return $plan
}

# What a structure of n conditions gives every decision of it: its form
# (conditions when it is too large for vectors), the adds of its edges and
# its paths, each {number values outcome}, in the order of their numbers.
# A file's first 256 structures are kept (most decisions share a few:
# SQLite's 3,991 have 156), so that the memory stays bounded.
proc vrn_mcdc_shape {structure n} {
    global vrn_mcdc_shapes vrn_mcdc_limits
    if {[info exists vrn_mcdc_shapes($structure)]} { return $vrn_mcdc_shapes($structure) }
    set shape {conditions {} {}}
    if {$n <= [dict get $vrn_mcdc_limits conditions]} {
        # The successors of each condition, then the paths from each.
        vrn_mcdc_edges [vrn_mcdc_tree $structure] T F
        upvar #0 vrn_mcdc_next next
        set from(T) 1
        set from(F) 1
        for {set k $n} {$k >= 1} {incr k -1} {
            set from($k) [expr {$from($next($k,T)) + $from($next($k,F))}]
        }
        if {$from(1) <= [dict get $vrn_mcdc_limits paths]} {
            set adds {}
            for {set k 1} {$k <= $n} {incr k} { lappend adds 0 $from($next($k,T)) }
            set paths {}
            vrn_mcdc_paths 1 0 [string repeat - $n] paths
            set shape [list vectors $adds $paths]
        }
        unset -nocomplain ::vrn_mcdc_next
    }
    if {[array size vrn_mcdc_shapes] < 256} { set vrn_mcdc_shapes($structure) $shape }
    return $shape
}

# The structure `(1&&!(2||3))` as a tree: {c K}, {not E}, {and A B}, {or A B}.
proc vrn_mcdc_tree {structure} {
    set pos 0
    set tree [vrn_mcdc_subtree $structure pos]
    if {$pos != [string length $structure]} { error "bad condition structure \"$structure\"" }
    return $tree
}

proc vrn_mcdc_subtree {structure posVar} {
    upvar 1 $posVar pos
    set ch [string index $structure $pos]
    if {$ch eq "!"} {
        incr pos
        return [list not [vrn_mcdc_subtree $structure pos]]
    }
    if {$ch eq "("} {
        incr pos
        set left [vrn_mcdc_subtree $structure pos]
        set op [string range $structure $pos [expr {$pos + 1}]]
        if {$op ni {&& ||}} { error "bad condition structure \"$structure\"" }
        incr pos 2
        set right [vrn_mcdc_subtree $structure pos]
        if {[string index $structure $pos] ne ")"} { error "bad condition structure \"$structure\"" }
        incr pos
        return [list [expr {$op eq "&&" ? "and" : "or"}] $left $right]
    }
    if {![regexp {^[1-9][0-9]*} [string range $structure $pos end] k]} {
        error "bad condition structure \"$structure\""
    }
    incr pos [string length $k]
    return [list c $k]
}

# Sets vrn_mcdc_next(K,T) and (K,F), the successor of condition K when it
# is true and when false (a condition number, or T or F: the outcome), for
# the tree evaluated with onTrue and onFalse after it; returns the tree's
# first condition.
proc vrn_mcdc_edges {tree onTrue onFalse} {
    upvar #0 vrn_mcdc_next next
    switch -exact -- [lindex $tree 0] {
        c {
            set k [lindex $tree 1]
            set next($k,T) $onTrue
            set next($k,F) $onFalse
            return $k
        }
        not { return [vrn_mcdc_edges [lindex $tree 1] $onFalse $onTrue] }
        and {
            set right [vrn_mcdc_edges [lindex $tree 2] $onTrue $onFalse]
            return [vrn_mcdc_edges [lindex $tree 1] $right $onFalse]
        }
        or {
            set right [vrn_mcdc_edges [lindex $tree 2] $onTrue $onFalse]
            return [vrn_mcdc_edges [lindex $tree 1] $onTrue $right]
        }
    }
}

# The paths from condition k on, whose number so far is `sum` and whose
# values so far are `values`, true edge first (so that they come in the
# order of their numbers).
proc vrn_mcdc_paths {k sum values pathsVar} {
    upvar 1 $pathsVar paths
    upvar #0 vrn_mcdc_next next
    upvar 1 from from
    foreach value {T F} add [list 0 $from($next($k,T))] {
        set v [string replace $values [expr {$k - 1}] [expr {$k - 1}] $value]
        set to $next($k,$value)
        if {$to eq "T" || $to eq "F"} {
            lappend paths [list [expr {$sum + $add}] $v $to]
        } else {
            vrn_mcdc_paths $to [expr {$sum + $add}] $v paths
        }
    }
}


# Case groups and defaults: one decision per switch, known by its depth.
proc SwitchBeginning {depth} {
    global vrn vrn_switch
    dict set vrn_switch $depth [incr vrn(decisions)]
    return ""
}

# "x == 1 || x == 2" gives "1, 2": the labels without the selector, which
# stands before the first " ==" and again after every " || ".
proc vrn_case_labels {condition} {
    set p [string first " ==" $condition]
    if {$p < 0} { return $condition }
    # One label (most groups): no separator.
    if {[string first " || " $condition $p] < 0} { return [string trim [string range $condition $p+3 end]] }
    set sep " || [string range $condition 0 [expr {$p + 2}]]"
    set rest [string range $condition [expr {$p + 3}] end]
    set parts {}
    while {[set q [string first $sep $rest]] >= 0} {
        lappend parts [string trim [string range $rest 0 [expr {$q - 1}]]]
        set rest [string range $rest [expr {$q + [string length $sep]}] end]
    }
    lappend parts [string trim $rest]
    return [join $parts ", "]
}

proc vrn_as_it_is {text} { return $text }

# The count of a case group or of a default goes through the generator's
# label procedure, when it has one, which may mark it as no statement of the
# program's own.
proc DecisionPath {line kind ddp condition indent depth} {
    global vrn vrn_switch
    if {!$vrn(on)} { return ";" }
    if {[dict exists $vrn_switch $depth]} {
        set d [dict get $vrn_switch $depth]
    } else {
        set d [incr vrn(decisions)]
    }
    append ::vrn_parts " d$ddp:$vrn(counters)"
    if {$kind eq "Case"} {
        return [$vrn(label) [vrn_hit_text $d $line case [vrn_case_labels [vrn_unbrace $condition]]]]
    }
    # A default followed by nothing but the end of the switch is the one the
    # copy adds (AddStaPseudocode tells).
    vrn_hold [vrn_nrecords]
    set text [$vrn(label) [vrn_hit_text $d $line default ""]]
    set vrn(lastdefault) [expr {[vrn_nrecords] - 1}]
    set ::AddStaPseudocodePrefixes {{}}
    return $text
}

# A switch left as it was (warning 1015): the map names it among what is not
# counted, with the reason.
proc SwitchNotCounted {line reason} {
    global vrn
    if {!$vrn(on)} { return "" }
    vrn_probe [incr vrn(decisions)] $line switch "" [vrn_unbrace $reason]
    return ""
}

proc Exception {line kind ddp text} {
    global vrn vrn_catch vrn_catchfirst
    if {!$vrn(on)} { return ";" }
    set text [vrn_unbrace $text]
    append ::vrn_parts " d$ddp:$vrn(counters)"
    if {$kind eq "Synchronized"} {
        return [vrn_hit_text [incr vrn(decisions)] $line synchronized $text]
    }
    # The decision is known once the static description says whether this
    # handler is the first of its try.
    vrn_hold [vrn_nrecords]
    set hit [vrn_hit_text @D@ $line catch $text]
    set vrn_catch [expr {[vrn_nrecords] - 1}]
    set vrn_catchfirst 0
    return $hit
}

proc JavaFor15Ddp {line kind ddp text} {
    global vrn
    if {!$vrn(on) || $kind ne "For-Loop"} { return "" }
    append ::vrn_parts " d$ddp:$vrn(counters)"
    return [vrn_hit_text [incr vrn(decisions)] $line foreach [vrn_unbrace $text]]
}

# The static description: the lines of the returns, the first handler of a
# try, the end of a switch.  Most calls (statements, ends of blocks) only
# end the wait for an implicit default: they come only while one waits
# (AddStaPseudocodePrefixes).
proc AddStaPseudocode {pseudocode} {
    global vrn
    switch -exact -- [string range $pseudocode 0 4] {
        :RETU { scan $pseudocode ":RETU ;#%d" vrn(retline) }
        !*SD* { if {$pseudocode eq "!*SD*"} { return } }
        !*CD* {
            if {$pseudocode eq "!*CD*"} {
                vrn_group_catch
                return
            }
        }
        :EXAD {
            set ::vrn_catchfirst 1
            return
        }
        :FXAD {
            set ::vrn_trys [lrange $::vrn_trys 0 end-1]
            return
        }
        :FISW {
            if {$vrn(lastdefault) >= 0} {
                vrn_change_held $vrn(lastdefault) {"\tdefault\t" "\tdefault-implicit\t"}
            }
        }
    }
    if {$vrn(lastdefault) >= 0} {
        set vrn(lastdefault) -1
        set ::AddStaPseudocodePrefixes $::vrn_pseudocode_read
        vrn_release
    }
}

proc vrn_group_catch {} {
    global vrn vrn_catch vrn_catchfirst vrn_trys
    if {$vrn_catch < 0} { return }
    if {$vrn_catchfirst || ![llength $vrn_trys]} {
        set d [incr vrn(decisions)]
        lappend vrn_trys $d
    } else {
        set d [lindex $vrn_trys end]
    }
    vrn_change_held $vrn_catch [list "\t@D@\t" "\t$d\t"]
    set vrn_catch -1
    vrn_release
}

proc AddStaDDP {ddp label line condition} {}

# The statement lines of the function that ends, each with the sum of probe
# calls that counts it, and the bindings of the parts no probe counts (see
# engine/line_counts.h): they become the map's line and bind records of the
# function, as they are, after its parts record, which names the function
# and the counters of its probe calls; vrcov works out the sums.
proc FunctionLines {records} {
    global vrn
    if {!$vrn(on) || $records eq ""} { return "" }
    vrn_record "parts\t$vrn(fn)\t[string range $::vrn_parts 1 end]\n[string range $records 0 end-1]"
    return ""
}
