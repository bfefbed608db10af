# Marker probe file of the round-trip check (tests/fuzz/round_trip.h): every
# text a probe returns is a marker, a byte 1, a tag naming the probe and a
# byte 2, so that the check can find in a copy every text that was added.
# The condition probe brackets the condition with two markers and gives it
# back as it was sent (every brace after a backslash): the check takes the
# backslashes out again.  No procedure looks at the text's characters, so
# any byte string comes back unchanged.
#
# When OrigFile is "fail", the procedures that take source text raise an
# error instead, so that the fuzzer reaches the error path too.

proc vrn_fails {} {
    global OrigFile
    return [expr {$OrigFile eq "fail"}]
}

proc FileBeforeOpen {} {}
proc FileAfterClose {} {}
proc FileBeginning {} { return "\x01FB\x02" }
proc FileEnd {} { return "\x01FiE\x02" }
proc FunctionBeginning {name line qualifier indent} {
    if {[vrn_fails]} { error "failing FunctionBeginning" }
    return "\x01FnB\x02"
}
proc FunctionReturn {} { return "\x01FR\x02" }
proc FunctionEnd {} { return "\x01FE\x02" }
proc ClassBeginning {name line qualifier} { return "\x01CB\x02" }
proc ClassEnd {} { return "\x01CE\x02" }
proc Condition {line kind endKind trueDdp falseDdp condition} {
    if {[vrn_fails]} { error "failing Condition" }
    return "\x01C<\x02$condition\x01C>\x02"
}
proc DecisionPath {line kind ddp condition indent depth} {
    if {[vrn_fails]} { error "failing DecisionPath" }
    if {$kind eq "Case"} { return "\x01DPc\x02" }
    return "\x01DPd\x02"
}
proc SwitchBeginning {depth} { return "\x01SB\x02" }
proc Exception {line kind ddp text} {
    if {[vrn_fails]} { error "failing Exception" }
    return "\x01EX\x02"
}
proc JavaFor15Ddp {line kind ddp text} {
    if {$kind eq "For-Loop"} { return "\x01JF\x02" }
    return "\x01JFe\x02"
}
proc AddStaPseudocode {pseudocode} {}
proc AddStaDDP {ddp label line condition} {
    if {[vrn_fails]} { error "failing AddStaDDP" }
}
# Takes the statement lines, so that the engine follows them (a procedure
# that only returns a constant would not be called); they reach no copy.
proc FunctionLines {records} {
    if {[vrn_fails]} { error "failing FunctionLines" }
    return [string range $records 0 -1]
}
