# The logging probes; AddStaPseudocode is called only for the lines that
# AddStaPseudocodePrefixes names: returns and labels at first, every line
# from the first condition on, none in the third function, and every line
# again once the variable is unset.  A return line fails when it is sent.
source probes.tcl

set AddStaPseudocodePrefixes {:RETU !}
proc AddStaPseudocode {word} {
    vrn_log AddStaPseudocode $word
    if {[string match ":RETU*" $word]} { error "no return" }
}
proc Condition {line kind endKind trueDdp falseDdp condition} {
    vrn_log Condition $line $kind $endKind $trueDdp $falseDdp $condition
    set ::AddStaPseudocodePrefixes {{}}
    return "\[C$trueDdp/$falseDdp\]"
}
proc FunctionEnd {} {
    vrn_log FunctionEnd
    switch [incr ::ends] {
        2 { set ::AddStaPseudocodePrefixes {} }
        3 { unset ::AddStaPseudocodePrefixes }
    }
    return {[FE]}
}
