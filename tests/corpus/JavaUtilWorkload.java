import java.util.*;
import java.util.stream.*;

/** A fixed workload on java.util: its output must not depend on whether
 *  java.util was instrumented. */
public class JavaUtilWorkload {
    public static void main(String[] args) {
        List<Integer> list = new ArrayList<>();
        for (int i = 0; i < 20000; i++) list.add((i * 7919) % 10007);
        Collections.sort(list);
        System.out.println("sorted " + list.get(0) + " " + list.get(list.size() / 2) + " " + list.get(list.size() - 1));
        LinkedList<String> linked = new LinkedList<>();
        for (int i = 0; i < 100; i++) { linked.addFirst("a" + i); if (i % 3 == 0) linked.removeLast(); }
        System.out.println("linked " + linked.size() + " " + linked.getFirst() + " " + linked.getLast());
        Map<String, Integer> hash = new HashMap<>();
        TreeMap<String, Integer> tree = new TreeMap<>();
        LinkedHashMap<String, Integer> lru = new LinkedHashMap<>(16, 0.75f, true) {
            @Override protected boolean removeEldestEntry(Map.Entry<String, Integer> e) { return size() > 50; }
        };
        for (int i = 0; i < 5000; i++) {
            String k = "k" + (i % 997);
            hash.merge(k, i, Integer::sum);
            tree.put(k, hash.get(k));
            lru.put(k, i);
        }
        System.out.println("hash " + hash.size() + " " + hash.get("k5") + " tree " + tree.firstKey() + " " + tree.lastKey()
                           + " " + tree.headMap("k5").size() + " lru " + lru.size() + " " + lru.keySet().iterator().next());
        PriorityQueue<int[]> pq = new PriorityQueue<>(Comparator.comparingInt((int[] a) -> a[0]).thenComparingInt(a -> -a[1]));
        for (int i = 0; i < 1000; i++) pq.add(new int[] {(i * 31) % 101, i});
        StringBuilder sb = new StringBuilder();
        for (int i = 0; i < 5; i++) { int[] a = pq.poll(); sb.append(a[0]).append(':').append(a[1]).append(' '); }
        System.out.println("pq " + sb.toString().trim());
        ArrayDeque<Integer> deque = new ArrayDeque<>();
        for (int i = 0; i < 300; i++) { if (i % 2 == 0) deque.offerFirst(i); else deque.offerLast(i); }
        System.out.println("deque " + deque.peekFirst() + " " + deque.peekLast() + " " + deque.size());
        BitSet bits = new BitSet();
        for (int i = 0; i < 1000; i += 3) bits.set(i);
        bits.andNot(BitSet.valueOf(new long[] {0xFFL}));
        System.out.println("bits " + bits.cardinality() + " " + bits.nextSetBit(0) + " " + bits.length());
        Set<String> hs = new HashSet<>(Arrays.asList("x", "y", "z", "x"));
        TreeSet<Integer> ts = new TreeSet<>(list.subList(0, 50));
        System.out.println("sets " + hs.size() + " " + new TreeSet<>(hs) + " " + ts.ceiling(5) + " " + ts.descendingSet().first());
        EnumMap<Thread.State, Integer> em = new EnumMap<>(Thread.State.class);
        for (Thread.State s : Thread.State.values()) em.put(s, s.ordinal());
        System.out.println("enummap " + em);
        String joined = list.stream().filter(x -> x % 1000 == 0).distinct().map(String::valueOf).collect(Collectors.joining(","));
        IntSummaryStatistics st = list.stream().mapToInt(Integer::intValue).summaryStatistics();
        System.out.println("stream " + joined + " " + st);
        Optional<String> opt = hash.keySet().stream().filter(k -> k.endsWith("99")).sorted().findFirst();
        System.out.println("optional " + opt.orElse("none") + " " + Optional.empty().isPresent());
        Random r = new Random(42);
        int[] arr = new int[100];
        for (int i = 0; i < arr.length; i++) arr[i] = r.nextInt(1000);
        Arrays.sort(arr);
        System.out.println("random " + arr[0] + " " + arr[99] + " " + Arrays.binarySearch(arr, arr[50]) + " " + Arrays.hashCode(arr));
        StringTokenizer tok = new StringTokenizer("a b,c  d", " ,");
        int n = 0; while (tok.hasMoreTokens()) { tok.nextToken(); n++; }
        Scanner sc = new Scanner("12 abc 3.5\nline two");
        System.out.println("tokens " + n + " " + sc.nextInt() + " " + sc.next() + " " + sc.nextDouble() + " " + sc.nextLine().length() + sc.nextLine());
        Formatter f = new Formatter(Locale.ROOT);
        f.format("%05d|%-4s|%.3e|%b", 42, "ab", 12345.678, true);
        System.out.println("format " + f);
        UUID u = UUID.nameUUIDFromBytes("vrinst".getBytes());
        System.out.println("uuid " + u + " " + Objects.hash(1, "a", null) + " " + Base64.getEncoder().encodeToString("coverage".getBytes()));
        try { List.of(1, 2).add(3); } catch (UnsupportedOperationException e) { System.out.println("immutable ok"); }
        try { new ArrayList<Integer>().iterator().next(); } catch (NoSuchElementException e) { System.out.println("nosuch ok"); }
        Iterator<Integer> it = list.iterator();
        try { while (it.hasNext()) { if (it.next() == 5000) list.remove(0); } } catch (ConcurrentModificationException e) { System.out.println("cme ok"); }
    }
}
