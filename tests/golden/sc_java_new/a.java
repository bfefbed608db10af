class T {
void run(int c) {
if (c) c = 0;
Runnable r = new Runnable() {
public void go(int d) {
if (d) d = 1;
}
};
if (c) c = 2;
int[] v = new int[10];
java.util.List<String> l = new java.util.ArrayList<String>();
Comparator<T> k = new Comparator<T>() {
int n() { if (c) c = 3; return 0; }
};
}
}
