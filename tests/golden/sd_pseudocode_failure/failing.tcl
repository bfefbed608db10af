# The logging probes of every case, with one procedure replaced.
source probes.tcl

proc AddStaPseudocode {word} { vrn_log AddStaPseudocode $word; error "no pseudocode" }
