/* This text occupies an output path and must be gone after the run. */
old text
