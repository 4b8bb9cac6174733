// pdf.js's transport uses Promise.withResolvers, which the window's engine has
// and Node 20 lacks: importing this module supplies it for tests that run
// pdf.js itself.
const promises = Promise as unknown as { withResolvers?: () => unknown };
promises.withResolvers ??= () => {
  let resolve: (value: unknown) => void = () => {};
  let reject: (reason: unknown) => void = () => {};
  const promise = new Promise((yes, no) => {
    resolve = yes;
    reject = no;
  });
  return { promise, resolve, reject };
};
