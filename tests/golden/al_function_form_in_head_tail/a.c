/* Two HEAD calls share one brace, so [FnB] is added once. */
HEAD(f) HEAD(g) {
}
