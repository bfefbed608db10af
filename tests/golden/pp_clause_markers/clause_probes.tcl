# The golden cases' probe procedures (probes.tcl beside this file), with
# PreprocessorClause, whose text is a macro definition named by the
# directive's line, and a FunctionBeginning that also logs the head's line.
source [file join [file dirname [info script]] probes.tcl]

proc FunctionBeginning {name line qualifier indent} {
    vrn_log FunctionBeginning $name $line $qualifier $indent head=$::FunctionHeadLine
    return {[FnB]}
}
proc PreprocessorClause {kind line markable} {
    vrn_log PreprocessorClause $kind $line $markable
    if {$kind eq "Endif"} { return "" }
    return "#define M$line"
}
