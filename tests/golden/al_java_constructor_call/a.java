METHOD(void, run) {
    super(1);
    x();
}
