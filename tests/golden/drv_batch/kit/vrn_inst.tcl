# The logging probes, found as the default instrumentation file.
source probes.tcl
