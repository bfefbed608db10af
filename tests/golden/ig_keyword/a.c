/* Here try(a) is copied like a call, while the return is wrapped. */
int f(int a) {
    try(a);
    return a;
}
