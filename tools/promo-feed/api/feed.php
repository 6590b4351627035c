<?xml version="1.0" encoding="UTF-8"?>
<!-- The demonstration promotion feed, served as a static file by `make promo-demo`
     (scripts/promo-demo puts the pictures beside it and writes the port into the addresses). -->
<promo>
  <record clickURL="http://127.0.0.1:@PORT@/get/night-garden.html"
          imageURL="http://127.0.0.1:@PORT@/api/image.png"
          iconURL="http://127.0.0.1:@PORT@/api/icon.png"
          title="Twinstack: Night Garden"
          statsURL="http://127.0.0.1:@PORT@/api/click.php"
          description="A calm evening edition: new layouts under the lanterns."
          animateImage="true"
          animateButton="true"
          storeButton="false"/>
</promo>
