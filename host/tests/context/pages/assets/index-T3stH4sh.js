document.getElementById("app").textContent = "test page";
