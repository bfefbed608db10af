source probes.tcl
set first $InstrFile
