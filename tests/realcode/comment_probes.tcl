# Comment-only probe file: the copies carry comments and empty statements
# and keep every condition as it was.  The real-code check instruments the
# C++ standard library with it (see check.py).
#
# The variables InstrDate, InstrFile, OrigFile and Language are linked
# read-only; they can be read inside procedures (not at the top level).

proc vrn_comment {text} {
    # A comment must not be closed early by the text it carries.
    return "/* [string map {*/ {* /}} $text] */"
}

proc FileBeforeOpen {} {}
proc FileAfterClose {} {}

proc FileBeginning {} {
    global OrigFile
    return [vrn_comment "vrinst: instrumented copy of $OrigFile"]
}

proc FileEnd {} {
    global OrigFile
    return [vrn_comment "vrinst: end of $OrigFile"]
}

proc FunctionBeginning {name line qualifier indent} {
    if {$qualifier ne ""} { set name "${qualifier}::$name" }
    return "$indent[vrn_comment "vrinst: function $name, line $line"]"
}
proc FunctionReturn {} { return "" }
proc FunctionEnd {} { return "" }

proc ClassBeginning {name line qualifier} {
    if {$qualifier ne ""} { set name "${qualifier}::$name" }
    return [vrn_comment "vrinst: class $name, line $line"]
}
proc ClassEnd {} { return "" }

# The condition arrives with a backslash before every brace; the copy needs
# the condition as it stood in the source.
proc Condition {line kind endKind trueDdp falseDdp condition} {
    return [string map {"\\\{" "\{" "\\\}" "\}"} $condition]
}

# A decision stands right after a case or default label (also in front of
# the switch's closing brace, for the default the copy adds), where a label
# needs a statement to follow: the empty statement keeps it compilable.
proc DecisionPath {line kind ddp condition indent depth} { return ";" }
proc SwitchBeginning {depth} { return "" }
proc Exception {line kind ddp text} { return ";" }
proc JavaFor15Ddp {line kind ddp text} { return "" }

# The static description of every function: not used by this file.
proc AddStaPseudocode {pseudocode} {}
proc AddStaDDP {ddp label line condition} {}
