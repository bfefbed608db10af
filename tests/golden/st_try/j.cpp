// Combines a rethrow, a catch-all handler, continue and goto.
void f(int a)
{
  try { g(); }
  catch (const E& e) { throw; }
  catch (...)
  {
    a = 0;
  }
  while (a) { if (a) continue; goto out; }
out:
  a = 1;
}
