int f /* c */ (void) {
}
