// SPDX-License-Identifier: MIT
// The C# example's P/Invoke of the shared library (examples/library/Digest.cs), run
// with mono over a table of cases: each is held against a SHA-1 and base64 of the
// framework's own, and, where a command line can carry it, against the program's
// status, result file and report.
// usage: mono LibraryCSharpTest.exe PATH-OF-objdigest WORK-DIRECTORY
using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.IO;
using System.Linq;
using System.Security.Cryptography;
using System.Text;

public static class LibraryCSharpTest {
  static int passed, failed;

  static void Expect(bool ok, string what) {
    if (ok) {
      ++passed;
    } else {
      ++failed;
      Console.WriteLine("FAILED: " + what);
    }
  }

  static string Base64Sha1(byte[] bytes) {
    using (var sha1 = SHA1.Create()) return Convert.ToBase64String(sha1.ComputeHash(bytes));
  }

  enum Kind { File, Missing, Directory, Wildcard }

  class Case {
    public string Why;
    public byte[] Fields;
    public string Data;
    public Kind Kind;
    public int Size;
    public int Status;
    public bool ByProgram;
  }

  static byte[] Bytes(string text) { return Encoding.UTF8.GetBytes(text); }

  // A shell word for mono's argument splitting: in single quotation marks.
  static string Quoted(string text) { return "'" + text.Replace("'", "'\\''") + "'"; }

  public static int Main(string[] args) {
    if (args.Length != 2) {
      Console.WriteLine("usage: LibraryCSharpTest.exe PATH-OF-objdigest WORK-DIRECTORY");
      return 2;
    }
    string program = args[0];
    Directory.SetCurrentDirectory(args[1]);
    var longField = new byte[100000];
    for (int i = 0; i < longField.Length; ++i) longField[i] = (byte)('a' + i % 26);
    var cases = new List<Case> {
      new Case { Why = "an empty file", Fields = Bytes("Creator=\"someone@example.com\" Size=\"0\""),
                 Data = "empty.bin", Kind = Kind.File, Size = 0, Status = 0, ByProgram = true },
      new Case { Why = "1 KiB", Fields = Bytes("Creator=\"someone@example.com\" Size=\"1024\""),
                 Data = "kib.bin", Kind = Kind.File, Size = 1024, Status = 0, ByProgram = true },
      new Case { Why = "a missing file", Fields = Bytes("f"), Data = "missing.bin",
                 Kind = Kind.Missing, Status = 1, ByProgram = true },
      new Case { Why = "a directory", Fields = Bytes("f"), Data = "folder", Kind = Kind.Directory,
                 Status = 1, ByProgram = true },
      new Case { Why = "a path that cannot be opened", Fields = Bytes("f"), Data = "dat*.bin",
                 Kind = Kind.Wildcard, Size = 5, Status = 2, ByProgram = true },
      new Case { Why = "a long field", Fields = longField, Data = "long.bin", Kind = Kind.File,
                 Size = 57, Status = 0, ByProgram = true },
      new Case { Why = "NUL bytes in the field", Fields = new byte[] { 97, 0, 98, 0, 0, 99 },
                 Data = "nul.bin", Kind = Kind.File, Size = 57, Status = 0 },
      new Case { Why = "bytes outside UTF-8 in the field",
                 Fields = new byte[] { 99, 97, 102, 0xE9, 32, 0xFF, 0xC3 }, Data = "latin1.bin",
                 Kind = Kind.File, Size = 14, Status = 0 },
      new Case { Why = "an empty field", Fields = new byte[0], Data = "empty-field.bin",
                 Kind = Kind.File, Size = 3, Status = 1 },
      new Case { Why = "a field holding \" \"", Fields = Bytes("a\" \"b"), Data = "split.bin",
                 Kind = Kind.File, Size = 3, Status = 1 },
      new Case { Why = "a Unicode path", Fields = Bytes("f"),
                 Data = "\u0434\u0430\u043D\u043D\u044B\u0435-\u7D50\u679C-\U0001F600.bin",
                 Kind = Kind.File, Size = 2048, Status = 0, ByProgram = true },
    };
    foreach (var c in cases) {
      var content = new byte[c.Size];
      for (int i = 0; i < content.Length; ++i) content[i] = (byte)(i % 251);
      if (c.Kind == Kind.File) File.WriteAllBytes(c.Data, content);
      if (c.Kind == Kind.Directory) Directory.CreateDirectory(c.Data);
      if (c.Kind == Kind.Wildcard) File.WriteAllBytes("data.bin", content);

      string dataDigest, checksum, message;
      int status = Objdigest.DigestFile(c.Fields, c.Data, out dataDigest, out checksum, out message);
      Expect(status == c.Status, c.Why + ": status " + status);
      if (c.Status == Objdigest.Written) {
        string expected = Base64Sha1(content);
        Expect(dataDigest == expected, c.Why + ": data digest " + dataDigest);
        var checkedBytes = c.Fields.Concat(Bytes("SHA1D" + expected)).ToArray();
        Expect(checksum == Base64Sha1(checkedBytes), c.Why + ": checksum " + checksum);
      }
      Expect((message == "") == (c.Status != Objdigest.Failed), c.Why + ": message '" + message + "'");

      if (c.ByProgram) {
        File.Delete("result.txt");
        var start = new ProcessStartInfo(program, Quoted(Encoding.UTF8.GetString(c.Fields)) + " " +
                                         Quoted(c.Data) + " result.txt");
        start.UseShellExecute = false;
        start.RedirectStandardError = true;
        using (var run = Process.Start(start)) {
          string report = run.StandardError.ReadToEnd();
          run.WaitForExit();
          Expect(run.ExitCode == c.Status, c.Why + ": the program's status " + run.ExitCode);
          if (c.Status == Objdigest.Written) {
            var lines = File.ReadAllText("result.txt", Encoding.ASCII);
            Expect(lines == dataDigest + "\r\n" + checksum + "\r\n", c.Why + ": the result file");
          } else {
            Expect(!File.Exists("result.txt"), c.Why + ": no result file");
          }
          string expectedReport = c.Status == Objdigest.Failed ? "objdigest: " + message + "\n" : "";
          Expect(report == expectedReport, c.Why + ": the program's report '" + report + "'");
        }
      }
    }
    Console.WriteLine("csharp: {0} passed, {1} failed", passed, failed);
    return failed == 0 ? 0 : 1;
  }
}
