void m(int[] list) {
  for (int s : list) foo(s);
  for (int i = 0; i < 3; i++) foo(i);
  for (i = 0; i < 3) foo(i);
  synchronized (list) { foo(1); }
}
public synchronized void n() { }
