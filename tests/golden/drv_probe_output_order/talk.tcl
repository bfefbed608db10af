# The logging probes of every case, with one procedure replaced.
source probes.tcl

puts "probe file loaded"
proc FileBeforeOpen {} { puts -nonewline "before open " }
proc FileAfterClose {} { puts "after close" }
