proc FileBeginning {} {}
error "broken probe file"
