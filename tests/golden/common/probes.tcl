# Probe procedures for the golden cases: each logs its call, with every
# argument between < and >, to calls.log in the working directory, and
# returns a short marker.  Newlines and tabs in arguments are logged as \n, \t.

proc vrn_log {name args} {
    set line $name
    foreach a $args {
        append line " <" [string map [list "\n" "\\n" "\t" "\\t"] $a] ">"
    }
    set f [open calls.log a]
    puts $f $line
    close $f
}

proc vrn_vars {} {
    global InstrDate InstrFile OrigFile Language
    return [list "InstrDate=$InstrDate" "InstrFile=$InstrFile" "OrigFile=$OrigFile" "Language=$Language"]
}

proc FileBeforeOpen {} { vrn_log FileBeforeOpen {*}[vrn_vars] }
proc FileBeginning {} { vrn_log FileBeginning {*}[vrn_vars]; return {[FB]} }
proc FileEnd {} { vrn_log FileEnd {*}[vrn_vars]; return {[FiE]} }
proc FileAfterClose {} { vrn_log FileAfterClose {*}[vrn_vars] }
proc FunctionBeginning {name line qualifier indent} {
    vrn_log FunctionBeginning $name $line $qualifier $indent
    return {[FnB]}
}
proc FunctionReturn {} { vrn_log FunctionReturn; return {[FR]} }
proc FunctionEnd {} { vrn_log FunctionEnd; return {[FE]} }
proc ClassBeginning {name line qualifier} { vrn_log ClassBeginning $name $line $qualifier; return {[CB]} }
proc ClassEnd {} { vrn_log ClassEnd; return {[CE]} }
proc Condition {line kind endKind trueDdp falseDdp condition} {
    vrn_log Condition $line $kind $endKind $trueDdp $falseDdp $condition
    return "\[C$trueDdp/$falseDdp\]"
}
proc JavaFor15Ddp {line kind ddp text} { vrn_log JavaFor15Ddp $line $kind $ddp $text; return "\[JF$ddp\]" }
proc DecisionPath {line kind ddp condition indent depth} {
    vrn_log DecisionPath $line $kind $ddp $condition $indent $depth
    return "\[DP$ddp\]"
}
proc SwitchBeginning {depth} { vrn_log SwitchBeginning $depth; return "\[SB$depth\]" }
proc SwitchNotCounted {line reason} { vrn_log SwitchNotCounted $line $reason; return {[NC]} }
proc Exception {line kind ddp text} { vrn_log Exception $line $kind $ddp $text; return "\[EX$ddp\]" }
proc AddStaPseudocode {word} { vrn_log AddStaPseudocode $word }
proc AddStaDDP {ddp label line condition} { vrn_log AddStaDDP $ddp $label $line $condition }
