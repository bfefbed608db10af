/* Even without a return type, f is recognised and gets its function texts. */
f() {
lab: x;
}
