# The logging probes without FileEnd and Exception.
source probes.tcl
rename FileEnd ""
rename Exception ""
