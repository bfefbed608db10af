# Times vrinst::conditions on the conditions of a real file, as a probe file
# calls it: every text the Condition probe receives is kept, and at the end
# of the file all of them are split again and again, and the time of one
# call printed beside that of a command that does next to nothing (the
# cost of a Tcl command call alone).
#
#   build/bin/vrinst -lang C -tcl bench/condition_split.tcl -o /tmp/out sqlite3.c
#
# VRN_BENCH_ROUNDS sets the rounds (default 20).  This prints figures; it is
# not a test.
foreach p {FileBeginning FunctionBeginning DecisionPath FunctionReturn FunctionEnd FileBeforeOpen
           FileAfterClose ClassBeginning ClassEnd Exception SwitchBeginning AddStaPseudocode AddStaDDP
           JavaFor15Ddp} {
    proc $p args { return "" }
}
set AddStaPseudocodePrefixes {}
set bench_conditions {}

proc Condition {line kind endKind trueDdp falseDdp condition} {
    lappend ::bench_conditions $condition
    return $condition
}

proc bench_ns {script count rounds} {
    set start [clock microseconds]
    for {set r 0} {$r < $rounds} {incr r} { uplevel 1 $script }
    return [expr {1000.0 * ([clock microseconds] - $start) / ($count * $rounds)}]
}

proc FileEnd {} {
    global bench_conditions
    set language [lindex {C C++ Java} $::Language]
    set rounds [expr {[info exists ::env(VRN_BENCH_ROUNDS)] ? $::env(VRN_BENCH_ROUNDS) : 20}]
    set count [llength $bench_conditions]
    if {$count == 0} { puts "no conditions"; return "" }
    set split 0
    set conditions 0
    set bytes 0
    foreach c $bench_conditions {
        set structure [lindex [vrinst::conditions $language $c] 1]
        set n [regexp -all {[0-9]+} $structure]
        incr conditions $n
        if {$n > 1} { incr split }
        incr bytes [string length $c]
    }
    set call [bench_ns { foreach c $bench_conditions { vrinst::conditions $language $c } } $count $rounds]
    set empty [bench_ns { foreach c $bench_conditions { string length $c } } $count $rounds]
    puts [format "%d decisions (%.0f bytes on average), %d of them of two or more conditions, %d conditions" \
              $count [expr {double($bytes) / $count}] $split $conditions]
    puts [format "vrinst::conditions %8.0f ns a call" $call]
    puts [format "string length      %8.0f ns a call (a command call alone)" $empty]
    return ""
}
