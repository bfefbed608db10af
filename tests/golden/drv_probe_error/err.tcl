# The logging probes of every case, with one procedure replaced.
source probes.tcl

proc FileBeginning {} {
    error "no beginning"
}
