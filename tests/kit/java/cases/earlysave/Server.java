package kit.cases;

import java.io.File;
import java.io.IOException;
import java.nio.file.Files;

// A long-running program writes its counts early, by interrupting the
// vrcov-registry thread, and copies the data file then written to
// early-<pid>.data; the write at exit adds only what was counted after it.
// The data file appears whole (by a rename) and its path never goes missing
// after, so a plain copy once it exists is sound; the wait allows a minute
// for a loaded machine.  ("kind=*": not checked, the count depends on timing.)
public class Server {
    static int work(int n) { // expect: entry=2
        int s = 0;
        for (int i = 0; i < n; i++) { // expect: for-true=5 for-false=2
            s += i;
        }
        return s; // expect: return=2
    }

    static boolean pause() { // expect: entry=*
        try {
            Thread.sleep(20);
        } catch (InterruptedException e) { // expect: catch=*
            Thread.currentThread().interrupt();
        }
        return false; // expect: return=*
    }

    public static void main(String[] args) throws IOException { // expect: entry=1
        int a = work(2);
        File data = new File(System.getenv().getOrDefault("VRN_DATA", "vrcov.data"));
        boolean asked = Thread.getAllStackTraces().keySet().stream()
                .filter(t -> t.getName().equals("vrcov-registry"))
                .peek(Thread::interrupt)
                .count() > 0;
        if (asked && java.util.stream.IntStream.range(0, 3000).anyMatch(i -> data.exists() || pause())) { // expect: if-true=* if-false=*
            Files.copy(data.toPath(), new File("early-" + ProcessHandle.current().pid() + ".data").toPath());
        }
        System.out.println(a + work(3));
    }
}
